/*
 * Fetches a release package into a temporary folder inside the install folder, verifies it,
 * unpacks it there and renames its files over the installed ones. The order of the steps carries
 * the guarantees: the signature is checked before the archive is parsed, the signed version before
 * anything is unpacked, and each destination before the first file moves. The unpacking gives
 * cleaned relative paths, and these same paths name a file both in the temporary tree and in the
 * install folder. A failed step returns a message at once, and the temporary folder is deleted
 * when its owner goes out of scope.
 */
#include "app/update_install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "app/update_version.hpp"

namespace quillory::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPackageName = "package.tar.gz";

std::string system_message(int error) { return std::strerror(error); }

// Removes the temporary folder however the installation ends.
class TemporaryFolder {
public:
    static std::expected<TemporaryFolder, std::string> create_in(const fs::path& parent) {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, which
        // afterwards holds the real folder name.
        std::string pattern = (parent / ".tmp-updater-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return std::unexpected("Cannot install the update into " + parent.string() + ": " + system_message(errno));
        }
        return TemporaryFolder(pattern);
    }
    // The source must end with an empty path, since its destructor also runs and would delete the
    // folder that the new owner still uses. A plain move of a path does not promise to leave it
    // empty.
    TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TemporaryFolder& operator=(TemporaryFolder&&) = delete;
    ~TemporaryFolder() {
        if (path_.empty()) return;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    explicit TemporaryFolder(fs::path path) : path_(std::move(path)) {}
    fs::path path_;
};

// The entry's path with "." parts and empty parts dropped; nothing when it is absolute or climbs out.
std::optional<fs::path> safe_relative_path(std::string_view name) {
    if (name.starts_with('/')) return std::nullopt;
    fs::path relative;
    while (!name.empty()) {
        const auto slash = name.find('/');
        const auto part = name.substr(0, slash);
        // Any ".." is refused, even in "a/../b", which would stay inside. "./bin//quillory"
        // becomes "bin/quillory", while "./" gives an empty path that the caller has to handle.
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") relative /= part;
        if (slash == std::string_view::npos) break;
        name.remove_prefix(slash + 1);
    }
    return relative;
}

using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;

std::expected<void, std::string> copy_entry_data(archive* reader, int file, const fs::path& relative) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t written = 0;
    while (true) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        // Here the end mark means the end of this entry's data, not of the archive. Any other
        // status than OK, a warning included, fails the unpacking.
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
        for (size_t done = 0; done < size;) {
            // write may take fewer bytes than asked, so the loop goes on from `done`; a call
            // interrupted by a signal is simply repeated.
            const ssize_t count = ::write(file, bytes + done, size - done);
            if (count < 0) {
                if (errno == EINTR) continue;
                return std::unexpected("Cannot write " + relative.string() + ": " + system_message(errno));
            }
            done += static_cast<size_t>(count);
        }
        written = offset + static_cast<la_int64_t>(size);
    }
}

std::expected<std::vector<unsigned char>, std::string> read_whole_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::unexpected("Cannot read the downloaded update: " + system_message(errno));
    // Stream-buffer iterators take the bytes as they are, whereas formatted input would skip white
    // space.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::expected<InstallTarget, std::string> install_target_of(const fs::path& program) {
    const auto folder = program.parent_path();
    // A relative "bin/quillory" would give an empty prefix, so only absolute paths pass.
    // "/opt/quillory/bin/quillory" gives the prefix "/opt/quillory" and the program
    // "bin/quillory".
    if (!program.is_absolute() || folder.filename() != "bin" || program.filename().empty()) {
        return std::unexpected("The running program " + program.string() +
                               " is not installed as <folder>/bin/<program>; it cannot be updated in place");
    }
    return InstallTarget{folder.parent_path(), fs::path("bin") / program.filename()};
}

// Folders are created but not listed in the result. Nothing is rolled back on failure: files
// already written stay in `into`, which the caller has to discard.
std::expected<std::vector<fs::path>, std::string> unpack_package(const fs::path& archive_path, const fs::path& into) {
    ArchiveReader reader(archive_read_new(), &archive_read_free);
    if (!reader) return std::unexpected(std::string("Cannot read the update package: out of memory"));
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
        if (status != ARCHIVE_OK) {
            return std::unexpected(std::string("The update package cannot be read: ") + archive_error_string(reader.get()));
        }
        const char* raw_name = archive_entry_pathname(entry);
        const std::string name = raw_name != nullptr ? raw_name : "";
        const auto relative = safe_relative_path(name);
        if (!relative) return std::unexpected("The update package holds a path outside its folder: " + name);
        const auto type = archive_entry_filetype(entry);
        // A hard link in a tar can be presented with the type of a regular file, so the link names
        // are tested besides the type.
        if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr ||
            (type != AE_IFREG && type != AE_IFDIR)) {
            return std::unexpected("The update package holds a link or a special file: " + name);
        }
        std::error_code error;
        if (type == AE_IFDIR) {
            // An entry such as "./" stands for the target folder itself, which already exists.
            if (!relative->empty()) fs::create_directories(into / *relative, error);
            if (error) return std::unexpected("Cannot unpack the update: " + error.message());
            continue;
        }
        if (relative->empty()) return std::unexpected("The update package holds a file without a name");
        const auto destination = into / *relative;
        // An archive need not list a folder before the files in it, so missing parents are made
        // here.
        fs::create_directories(destination.parent_path(), error);
        if (error) return std::unexpected("Cannot unpack the update: " + error.message());
        // Only permission bits for the owner, group and others; never set-user-id or sticky bits.
        const mode_t mode = (archive_entry_perm(entry) & 0755) | 0600;
        // O_EXCL makes a second entry for the same path fail instead of overwriting the first,
        // even when one is written "./a" and the other "a". The mode turns 0777 into 0755 and 0444
        // into 0644; open still reduces it by the umask, which is why it is set again after
        // closing.
        const int file = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (file < 0) return std::unexpected("Cannot unpack " + name + ": " + system_message(errno));
        auto copied = copy_entry_data(reader.get(), file, *relative);
        // A hole at the end of a sparse entry brings no data block, so the file is stretched to
        // the size that the entry states.
        if (copied && ::ftruncate(file, archive_entry_size(entry)) != 0) {
            copied = std::unexpected("Cannot write " + relative->string() + ": " + system_message(errno));
        }
        // The file is closed on success and failure alike. close can report a delayed write error,
        // but it does not replace an earlier one.
        if (::close(file) != 0 && copied) {
            copied = std::unexpected("Cannot write " + relative->string() + ": " + system_message(errno));
        }
        if (!copied) return std::unexpected(copied.error());
        ::chmod(destination.c_str(), mode);
        files.push_back(*relative);
    }
    return files;
}

std::expected<void, std::string> download_and_install_update(const AvailableUpdate& update,
                                                             const UpdatePublicKey& key,
                                                             const InstallTarget& target,
                                                             const DownloadToFile& download,
                                                             const DownloadProgress& progress) {
    if (!is_https_url(update.release.url)) return std::unexpected(std::string(kInsecureDownloadMessage));
    // Declared before everything that lives in the folder, this owner removes the package and the
    // unpacked files on each return below.
    auto temporary = TemporaryFolder::create_in(target.prefix);
    if (!temporary) return std::unexpected(temporary.error());
    const auto package = temporary->path() / kPackageName;
    if (auto downloaded = download(update.release.url, package, progress); !downloaded) {
        return std::unexpected(downloaded.error());
    }

    const auto bytes = read_whole_file(package);
    if (!bytes) return std::unexpected(bytes.error());
    const auto trusted_comment = verify_update_signature(*bytes, update.release.signature, key);
    // Past this point the trusted comment has been verified; returning here keeps libarchive from
    // parsing a package whose signature failed.
    if (!trusted_comment) return std::unexpected(trusted_comment.error());
    // The document's version is not signed; the version in the signed comment is the one that counts.
    const auto signed_version = signed_release_version(*trusted_comment);
    if (signed_version.empty()) return std::unexpected(std::string("The signed update names no version"));
    // An equal version is refused too, as is one that cannot be read: with 0.2.0 running, a signed
    // 0.2.0 or 0.1.9 stops here, so an old signed package cannot bring about a downgrade.
    if (!is_newer_version(signed_version, update.current_version)) {
        return std::unexpected("The signed update is version " + signed_version + ", which is not newer than " +
                               update.current_version);
    }

    // A folder of its own keeps the unpacked tree apart from the package file, so an entry named
    // like the package cannot collide with it.
    const auto unpacked = temporary->path() / "files";
    std::error_code error;
    fs::create_directory(unpacked, error);
    if (error) return std::unexpected("Cannot unpack the update: " + error.message());
    const auto files = unpack_package(package, unpacked);
    if (!files) return std::unexpected(files.error());
    const auto program = unpacked / target.program;
    struct stat program_status {};
    // lstat looks at the entry itself rather than at a link's target. The owner's execute bit
    // comes from the archive, so a program packed as 0644 is refused before anything is replaced.
    if (::lstat(program.c_str(), &program_status) != 0 || !S_ISREG(program_status.st_mode) ||
        (program_status.st_mode & S_IXUSR) == 0) {
        return std::unexpected("The update package holds no program at " + target.program.string());
    }

    // Everything is checked before the first file moves, so a package that cannot be placed changes nothing.
    for (const auto& relative : *files) {
        const auto installed = target.prefix / relative;
        // symlink_status does not follow links: a link to a folder passes, because rename replaces
        // the link itself, while a real folder would make the rename fail.
        if (fs::is_directory(fs::symlink_status(installed, error))) {
            return std::unexpected("Cannot install " + relative.string() + ": a folder of that name is in the way");
        }
        // Folders that are still missing will be created later, so the nearest existing one is
        // tested. For "share/a/b.txt" with only "share" present, that is "share"; the climb ends
        // at the prefix.
        auto folder = installed.parent_path();
        while (!fs::exists(folder, error) && folder != target.prefix) folder = folder.parent_path();
        // A rename needs write and search permission on the folder, not on the file it replaces,
        // so a read-only installed file is no obstacle.
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            return std::unexpected("Cannot install " + relative.string() + ": " + folder.string() + " is not writable");
        }
    }
    std::vector<fs::path> order;
    for (const auto& relative : *files) {
        // Plain comparison is enough, since unpacking has already reduced "./bin/quillory" to
        // "bin/quillory".
        if (relative != target.program) order.push_back(relative);
    }
    order.push_back(target.program);
    for (const auto& relative : order) {
        const auto installed = target.prefix / relative;
        fs::create_directories(installed.parent_path(), error);
        if (error) return std::unexpected("Cannot install " + relative.string() + ": " + error.message());
        // rename swaps the name in one step, so the path holds either the old or the new file. A
        // running program keeps its old file open and is not disturbed.
        if (::rename((unpacked / relative).c_str(), installed.c_str()) != 0) {
            return std::unexpected("Cannot install " + relative.string() + ": " + system_message(errno));
        }
    }
    return {};
}

}  // namespace quillory::app
