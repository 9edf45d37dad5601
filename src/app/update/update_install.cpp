/*
 * Brings a downloaded release into an installed folder, or leaves with a message saying why not.
 * Leftovers of earlier updates are recovered first; then the package is downloaded into a working
 * folder inside the installation, its signature, version and platform are checked, and only then
 * is it unpacked beside the installed files. The moves come last, after every destination has been
 * examined. The working folder lives as long as the install call, and its destructor decides
 * whether it is removed or kept for a later recovery.
 */
#include "app/update/update_install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "app/owned_files/owned_working_folder.hpp"
#include "app/owned_files/program_leftovers.hpp"
#include "app/owned_files/unique_fd.hpp"
#include "app/update/file_replacement.hpp"
#include "app/update/release_document.hpp"
#include "app/update/update_version.hpp"

namespace quillory::app {
namespace {

namespace fs = std::filesystem;

// A fixed name, so that no part of the download address ends up in a local path.
constexpr std::string_view kPackageName = "package.tar.gz";

std::string system_message(int error) { return std::strerror(error); }

// The update's working folder, an OwnedWorkingFolder of the install folder: marked as the program's
// own and locked while the update runs, so that no other update or start takes it for a leftover, and
// removed however the update ends unless its journal is still open: then it holds the only copies of
// installed files, and the next start, or the next update, tries again to put them back.
class TemporaryFolder {
public:
    static std::expected<TemporaryFolder, std::string> create_in(const fs::path& parent) {
        // The working folder is created relative to this descriptor; when the open fails, its
        // errno takes the same path into the message as a failed creation.
        const UniqueFd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        auto folder = parent_fd.valid() ? OwnedWorkingFolder::create(parent_fd.get(), kUpdateWorkPrefix)
                                        : std::unexpected(errno);
        if (!folder) {
            return std::unexpected("Cannot install the update into " + parent.string() + ": " + system_message(folder.error()));
        }
        // The name has to be read before the next line moves the folder object away.
        fs::path path = parent / folder->name();
        return TemporaryFolder(std::move(path), std::move(*folder));
    }
    TemporaryFolder(TemporaryFolder&&) noexcept = default;
    TemporaryFolder& operator=(TemporaryFolder&&) = delete;
    // A destructor's body runs before its members are destroyed, so keep() is called while
    // `folder_` still exists and its own destructor has yet to run. The descriptor test passes
    // over an object that holds no open folder.
    ~TemporaryFolder() {
        if (folder_.fd() >= 0 && holds_name(folder_.fd(), "journal")) folder_.keep();
    }
    const fs::path& path() const { return path_; }

private:
    TemporaryFolder(fs::path path, OwnedWorkingFolder folder) : path_(std::move(path)), folder_(std::move(folder)) {}
    static bool holds_name(int folder, const char* name) {
        // The name itself is looked up, not what a link points to, so even a dangling link counts
        // as present.
        struct stat status {};
        return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
    }
    fs::path path_;
    OwnedWorkingFolder folder_;
};

// The entry's path with "." parts and empty parts dropped; nothing when it is absolute or climbs out.
std::optional<fs::path> safe_relative_path(std::string_view name) {
    // "./lib//a.so" becomes "lib/a.so" and "./" becomes an empty path, which the caller must
    // handle. "a/../b" is refused although it would stay inside, because any ".." part is.
    if (name.starts_with('/')) return std::nullopt;
    fs::path relative;
    while (!name.empty()) {
        const auto slash = name.find('/');
        const auto part = name.substr(0, slash);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") relative /= part;
        if (slash == std::string_view::npos) break;
        name.remove_prefix(slash + 1);
    }
    return relative;
}

using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Copies the current entry block by block, as libarchive hands them out with their offsets. Any
// status other than OK or end of data, warnings included, stops the copy; the caller still owns
// `file` and closes it.
std::expected<void, std::string> copy_entry_data(archive* reader, int file, const fs::path& relative) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t written = 0;
    while (true) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return {};
        if (status != ARCHIVE_OK) {
            return std::unexpected("The update package cannot be read at " + relative.string() + ": " +
                                   archive_error_string(reader));
        }
        // Sparse entries leave holes; the written file keeps their offsets.
        if (offset != written && lseek(file, offset, SEEK_SET) < 0) {
            return std::unexpected("Cannot write " + relative.string() + ": " + system_message(errno));
        }
        const char* bytes = static_cast<const char*>(block);
        // A single write may take fewer bytes than asked, so the rest of the block is written from
        // where it stopped.
        for (size_t done = 0; done < size;) {
            const ssize_t count = ::write(file, bytes + done, size - done);
            if (count < 0) {
                if (errno == EINTR) continue;
                return std::unexpected("Cannot write " + relative.string() + ": " + system_message(errno));
            }
            done += static_cast<size_t>(count);
        }
        // This is the position the file stands at. After 4096 bytes at offset 0 it is 4096; a next
        // block at offset 8192 differs, so the loop seeks and leaves a hole of 4096 bytes.
        written = offset + static_cast<la_int64_t>(size);
    }
}

}  // namespace

// "/opt/app/bin/app" gives the prefix "/opt/app" and the program "bin/app". A path ending in a
// slash has an empty file name and is refused, as is a relative one, since the prefix must not
// depend on the working directory.
std::expected<InstallTarget, std::string> install_target_of(const fs::path& program) {
    const auto folder = program.parent_path();
    if (!program.is_absolute() || folder.filename() != "bin" || program.filename().empty()) {
        return std::unexpected("The running program " + program.string() +
                               " is not installed as <folder>/bin/<program>; it cannot be updated in place");
    }
    return InstallTarget{folder.parent_path(), fs::path("bin") / program.filename()};
}

// Gives the unpacked files in archive order, relative to `into`; folders are created but not
// listed. A failure leaves what was already unpacked in place, so `into` should be a folder the
// caller throws away, as the working folder is.
std::expected<std::vector<fs::path>, std::string> unpack_package(const fs::path& archive_path, const fs::path& into) {
    ArchiveReader reader(archive_read_new(), &archive_read_free);
    if (!reader) return std::unexpected(std::string("Cannot read the update package: out of memory"));
    // Only gzip and tar are enabled, so libarchive does not recognise a package in another format.
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), archive_path.c_str(), 64 * 1024) != ARCHIVE_OK) {
        return std::unexpected(std::string("The update package is not a readable .tar.gz: ") +
                               archive_error_string(reader.get()));
    }
    std::vector<fs::path> files;
    archive_entry* entry = nullptr;
    while (true) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // Anything but OK is refused, so an entry whose header merely raises a warning also ends
        // the unpacking.
        if (status != ARCHIVE_OK) {
            return std::unexpected(std::string("The update package cannot be read: ") + archive_error_string(reader.get()));
        }
        const char* raw_name = archive_entry_pathname(entry);
        // An entry may come without a path; it is then treated as an empty name, which passes for
        // a folder and is refused for a file.
        const std::string name = raw_name != nullptr ? raw_name : "";
        const auto relative = safe_relative_path(name);
        if (!relative) return std::unexpected("The update package holds a path outside its folder: " + name);
        const auto type = archive_entry_filetype(entry);
        // Since no link is ever unpacked, the path of a later entry cannot lead out of `into`
        // through an earlier one.
        if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr ||
            (type != AE_IFREG && type != AE_IFDIR)) {
            return std::unexpected("The update package holds a link or a special file: " + name);
        }
        std::error_code error;
        if (type == AE_IFDIR) {
            // An empty path is the package's own top folder, "./", for which there is nothing to
            // create; `error` is still clear then.
            if (!relative->empty()) fs::create_directories(into / *relative, error);
            if (error) return std::unexpected("Cannot unpack the update: " + error.message());
            continue;
        }
        if (relative->empty()) return std::unexpected("The update package holds a file without a name");
        const auto destination = into / *relative;
        // An archive may list a file before its folder, or leave the folder out altogether.
        fs::create_directories(destination.parent_path(), error);
        if (error) return std::unexpected("Cannot unpack the update: " + error.message());
        // Only permission bits for the owner, group and others; never set-user-id or sticky bits.
        const mode_t mode = (archive_entry_perm(entry) & 0755) | 0600;
        // O_EXCL makes a package that lists the same file twice fail here instead of letting the
        // second copy overwrite the first.
        const int file = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (file < 0) return std::unexpected("Cannot unpack " + name + ": " + system_message(errno));
        auto copied = copy_entry_data(reader.get(), file, *relative);
        // A hole at the end of a sparse file comes with no data to write, so the length from the
        // entry's header is set explicitly.
        if (copied && ::ftruncate(file, archive_entry_size(entry)) != 0) {
            copied = std::unexpected("Cannot write " + relative->string() + ": " + system_message(errno));
        }
        // On the disk before anything is renamed over the installed files.
        if (copied && ::fsync(file) != 0) {
            copied = std::unexpected("Cannot write " + relative->string() + ": " + system_message(errno));
        }
        // Closed whatever happened before, while an earlier failure keeps its own message.
        if (::close(file) != 0 && copied) {
            copied = std::unexpected("Cannot write " + relative->string() + ": " + system_message(errno));
        }
        if (!copied) return std::unexpected(copied.error());
        ::chmod(destination.c_str(), mode);
        files.push_back(*relative);
    }
    return files;
}

// Goes through the leftover working folders and gathers one message for each that could not be
// recovered; an empty list lets the caller go on. A prefix that cannot be opened also gives an
// empty list, and an install then meets the same failure in TemporaryFolder::create_in.
std::vector<std::string> recover_interrupted_updates(const fs::path& prefix) {
    std::vector<std::string> failures;
    const UniqueFd installed(::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!installed.valid()) return failures;
    // Only the program's own working folders, marked when made, that no running update holds; a folder
    // is removed once nothing in it is needed any more.
    take_leftover_work(installed.get(), kUpdateWorkPrefix, [&](int folder, const std::string& name) {
        // The work is done through the two descriptors; this path serves to name the folder, also
        // in the failure message.
        const fs::path path = prefix / name;
        const auto recovered = recover_replacement(folder, installed.get(), path, prefix);
        if (!recovered) {
            failures.push_back("The update cut off in " + path.string() + " could not be finished or undone: " +
                               recovered.error());
        }
        // The answer says whether the folder may go: after a failed recovery it must stay, because
        // it may hold the old copies of installed files.
        return recovered.has_value();
    });
    return failures;
}

// Each step relies on the ones before it, so their order matters: recover, download, verify,
// unpack, examine the destinations, move. Every failure before the moves returns with the
// installed files as recovery left them, and the destructor of `temporary` clears away the package
// and the unpacked tree.
std::expected<void, std::string> download_and_install_update(const AvailableUpdate& update,
                                                             const UpdatePublicKey& key,
                                                             const InstallTarget& target,
                                                             const DownloadToFile& download,
                                                             const DownloadProgress& progress) {
    // Checked here as well, so that the rule also holds for an update that did not come from
    // check_for_update.
    if (!is_https_url(update.release.url)) return std::unexpected(std::string(kInsecureDownloadMessage));
    // An installation left mixed by an update that was cut off is made whole before it is updated again.
    if (const auto unfinished = recover_interrupted_updates(target.prefix); !unfinished.empty()) {
        return std::unexpected(unfinished.front());
    }
    // Made only after the recovery above, which looks for folders with this same name prefix. It
    // must outlive the moves, since the package, the unpacked files and the kept copies all lie in
    // it.
    auto temporary = TemporaryFolder::create_in(target.prefix);
    if (!temporary) return std::unexpected(temporary.error());
    const auto package = temporary->path() / kPackageName;
    if (auto downloaded = download(update.release.url, package, progress); !downloaded) {
        return std::unexpected(downloaded.error());
    }

    // The signature is checked before the archive is opened, so libarchive parses only bytes that
    // passed it.
    const auto trusted_comment = verify_update_signature(package, update.release.signature, key);
    if (!trusted_comment) return std::unexpected(trusted_comment.error());
    // The document's version is not signed; the version in the signed comment is the one that counts.
    const auto signed_version = signed_release_version(*trusted_comment);
    if (signed_version.empty()) return std::unexpected(std::string("The signed update names no version"));
    // If the document announces 2.0.0 but the signed comment says 1.4.0 while 1.5.0 is running,
    // the update stops here, although its signature is valid.
    if (!is_newer_version(signed_version, update.current_version)) {
        return std::unexpected("The signed update is version " + signed_version + ", which is not newer than " +
                               update.current_version);
    }
    // The download address's own name is not signed; the platform in the signed file name is.
    if (const auto platform = signed_release_platform(*trusted_comment);
        !platform.empty() && platform != kUpdatePlatformKey) {
        return std::unexpected("The signed update is for " + platform + ", not for this computer (" +
                               std::string(kUpdatePlatformKey) + ")");
    }

    const ReplacementFolder work{temporary->path()};
    const auto unpacked = work.staged();
    std::error_code error;
    fs::create_directory(unpacked, error);
    if (error) return std::unexpected("Cannot unpack the update: " + error.message());
    const auto files = unpack_package(package, unpacked);
    if (!files) return std::unexpected(files.error());
    // unpack_package flushes the files themselves; the folders that hold their names need a flush
    // of their own before the moves begin.
    if (auto synced = sync_folders_under(unpacked); !synced) return std::unexpected(synced.error());
    const auto program = unpacked / target.program;
    struct stat program_status {};
    // lstat does not follow links, so the program has to be a regular file itself, and its owner
    // must be allowed to run it. This also guarantees that the entry added last to `order` exists
    // in the package.
    if (::lstat(program.c_str(), &program_status) != 0 || !S_ISREG(program_status.st_mode) ||
        (program_status.st_mode & S_IXUSR) == 0) {
        return std::unexpected("The update package holds no program at " + target.program.string());
    }

    // Everything is checked before the first file moves, so a package that cannot be placed changes nothing.
    for (const auto& relative : *files) {
        const auto installed = target.prefix / relative;
        // The status is that of the name itself: a link to a folder does not count as a folder,
        // and a name not yet installed passes.
        if (fs::is_directory(fs::symlink_status(installed, error))) {
            return std::unexpected("Cannot install " + relative.string() + ": a folder of that name is in the way");
        }
        // Climbs to the nearest folder that exists, because the missing ones will be created
        // inside it. For "share/icons/a.png" with only "share" installed, it is "share" that gets
        // tested. The climb stops at the prefix at the latest.
        auto folder = installed.parent_path();
        while (!fs::exists(folder, error) && folder != target.prefix) folder = folder.parent_path();
        // Adding or replacing a name in a folder takes both write and search permission on it.
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            return std::unexpected("Cannot install " + relative.string() + ": " + folder.string() + " is not writable");
        }
    }
    // The program is taken out of the archive's order and put at the end, after the files it comes
    // with, and so appears exactly once.
    std::vector<fs::path> order;
    for (const auto& relative : *files) {
        if (relative != target.program) order.push_back(relative);
    }
    order.push_back(target.program);
    auto replaced = replace_files(work, target.prefix, order);
    // Here the old copies could not be put back, so the message names where they are. The journal
    // still in the working folder makes the destructor of `temporary` keep it, and
    // recover_interrupted_updates finds it later.
    if (!replaced && replaced.error().backup_still_needed) {
        return std::unexpected(replaced.error().message + " (the installed versions are kept in " +
                               work.kept().string() + "; the next start tries again to put them back)");
    }
    // No old copy is needed any more in this case, so the plain message is enough.
    if (!replaced) return std::unexpected(replaced.error().message);
    return {};
}

}  // namespace quillory::app
