#include "app/package_import/confined_paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "app/owned_files/paths_beneath.hpp"
#include "app/owned_files/unique_fd.hpp"

namespace quillory::app {
namespace {

namespace fs = std::filesystem;

using Descriptor = UniqueFd;

std::string failure(std::string_view what, const fs::path& path, std::string_view reason) {
    return "failed to " + std::string(what) + " " + path.string() + ": " + std::string(reason);
}

std::string reason_of(int error) { return beneath_reason(error); }

// The names of `target` below `folder`, or a message when `target` does not lie lexically below it
// or names "." or ".." on the way. An empty list means `target` is `folder` itself.
std::expected<std::vector<std::string>, std::string> names_below(const fs::path& folder, const fs::path& target,
                                                                  std::string_view what) {
    if (!folder.is_absolute() || !target.is_absolute()) return std::unexpected(failure(what, target, "not an absolute path"));
    // The system would be handed the path up to the NUL, which names another entry.
    if (target.native().find('\0') != std::string::npos) return std::unexpected(failure(what, target, "the path holds a NUL"));
    std::vector<fs::path> base;
    for (const auto& part : folder.lexically_normal()) {
        if (!part.empty()) base.push_back(part);
    }
    std::vector<std::string> names;
    std::size_t index = 0;
    for (const auto& part : target) {
        if (part.empty()) continue;  // a trailing separator
        if (index < base.size()) {
            if (part != base[index]) return std::unexpected(failure(what, target, "outside " + folder.string()));
            ++index;
            continue;
        }
        if (part == "." || part == "..") return std::unexpected(failure(what, target, "the path names . or .."));
        names.push_back(part.string());
    }
    if (index < base.size()) return std::unexpected(failure(what, target, "outside " + folder.string()));
    return names;
}

// Opens each of `names` in turn below `folder` as a folder, never through a symbolic link; with
// `create`, missing ones are made first.
std::expected<Descriptor, std::string> open_folders(const fs::path& folder, const std::vector<std::string>& names,
                                                   bool create, const fs::path& target, std::string_view what) {
    Descriptor base(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base.valid()) return std::unexpected(failure(what, target, reason_of(errno)));
    std::string relative;
    for (const auto& name : names) relative += (relative.empty() ? "" : "/") + name;
    auto opened = open_folder_beneath(base.get(), relative, create);
    if (!opened) return std::unexpected(failure(what, target, reason_of(opened.error())));
    return std::move(*opened);
}

}  // namespace

std::expected<void, std::string> make_folders_within(const fs::path& folder, const fs::path& target) {
    auto names = names_below(folder, target, "create folder");
    if (!names) return std::unexpected(names.error());
    auto opened = open_folders(folder, *names, true, target, "create folder");
    if (!opened) return std::unexpected(opened.error());
    return {};
}

std::expected<int, std::string> open_file_within(const fs::path& folder, const fs::path& target, bool append) {
    auto names = names_below(folder, target, "write");
    if (!names) return std::unexpected(names.error());
    if (names->empty()) return std::unexpected(failure("write", target, "not a file below " + folder.string()));
    const auto file_name = names->back();
    names->pop_back();
    auto parent = open_folders(folder, *names, false, target, "write");
    if (!parent) return std::unexpected(parent.error());

    // Opened without truncating, so that nothing is cut short before the target shows as a plain file.
    Descriptor file(::openat(parent->get(), file_name.c_str(),
                             O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0), 0666));
    if (!file.valid()) return std::unexpected(failure("write", target, reason_of(errno)));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return std::unexpected(failure("write", target, reason_of(errno)));
    if (!S_ISREG(status.st_mode)) return std::unexpected(failure("write", target, "not a regular file"));
    if (!append && ::ftruncate(file.get(), 0) != 0) return std::unexpected(failure("write", target, reason_of(errno)));
    return file.release();
}

std::expected<void, std::string> write_all(int fd, const fs::path& target, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(failure("write", target, reason_of(errno)));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<void, std::string> write_file_within(const fs::path& folder, const fs::path& target,
                                                   std::string_view bytes, bool append) {
    auto opened = open_file_within(folder, target, append);
    if (!opened) return std::unexpected(opened.error());
    Descriptor file(*opened);
    if (auto written = write_all(file.get(), target, bytes); !written) return written;
    // A delayed write error shows only when the file is closed.
    if (::close(file.release()) != 0) {
        return std::unexpected(failure("write", target, reason_of(errno)));
    }
    return {};
}

}  // namespace quillory::app
