/*
 * Resolves relative paths against an open base folder by stepping from descriptor to descriptor,
 * so a folder renamed during the walk does not change where later steps start. open_folder_beneath
 * does the walk; open_parent_beneath splits off the last name and uses it for the rest, and the
 * create and exists functions act on that name inside the opened parent. Failures travel as errno
 * values, which beneath_reason turns into text.
 */
#include "app/owned_files/paths_beneath.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace quillory::app {

namespace {

// The next name of `relative` from `at`, moving `at` past it; empty at the end.
std::string_view next_name(std::string_view relative, std::size_t& at) {
    if (at >= relative.size()) return {};
    // For "a/b" the first call gives "a" and sets `at` to 2; the second finds no slash, gives "b"
    // and sets `at` to 4, past the end. "a//b" gives an empty second name, which the callers
    // refuse.
    const std::size_t end = std::min(relative.find('/', at), relative.size());
    const std::string_view name = relative.substr(at, end - at);
    at = end + 1;
    return name;
}

bool forbidden(std::string_view name) { return name.empty() || name == "." || name == ".."; }

// Opens the folder `name` of `folder` without following a link: ELOOP for a link, whatever it leads to.
std::expected<UniqueFd, int> open_child_folder(int folder, const std::string& name) {
    UniqueFd child(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child.valid()) return child;
    // Saved first because fstatat may overwrite errno. The second look is needed since O_DIRECTORY
    // with O_NOFOLLOW can report ENOTDIR for a link, just as for a plain file.
    const int error = errno;
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
        return std::unexpected(ELOOP);
    }
    return std::unexpected(error);
}

}  // namespace

std::expected<UniqueFd, int> open_folder_beneath(int base, std::string_view relative, bool create) {
    // A fresh descriptor, so the result has its own owner and `base` stays the caller's to close.
    UniqueFd current(::openat(base, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) return std::unexpected(errno);
    std::size_t at = 0;
    while (at < relative.size()) {
        const std::string name(next_name(relative, at));
        if (forbidden(name)) return std::unexpected(EINVAL);
        // EEXIST is no failure here: the open below decides whether what has the name is a folder.
        if (create && ::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return std::unexpected(errno);
        auto child = open_child_folder(current.get(), name);
        if (!child) return std::unexpected(child.error());
        current = std::move(*child);
    }
    return current;
}

std::expected<ParentBeneath, int> open_parent_beneath(int base, std::string_view relative, bool create) {
    const std::size_t slash = relative.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
    const std::string_view name = slash == std::string_view::npos ? relative : relative.substr(slash + 1);
    // Checked before the walk, so a bad last name leaves no newly made folders behind.
    if (forbidden(name)) return std::unexpected(EINVAL);
    auto opened = open_folder_beneath(base, folder, create);
    if (!opened) return std::unexpected(opened.error());
    return ParentBeneath{std::move(*opened), std::string(name)};
}

std::expected<UniqueFd, int> create_file_beneath(int base, std::string_view relative, mode_t mode) {
    auto parent = open_parent_beneath(base, relative, false);
    if (!parent) return std::unexpected(parent.error());
    UniqueFd file(::openat(parent->folder.get(), parent->name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.valid()) return std::unexpected(errno);
    return file;
}

std::expected<bool, int> exists_beneath(int base, std::string_view relative) {
    auto parent = open_parent_beneath(base, relative, false);
    // A missing folder on the way means nothing can have the name, so the answer is false; other
    // failures leave it unknown.
    if (!parent) return parent.error() == ENOENT ? std::expected<bool, int>(false) : std::unexpected(parent.error());
    struct stat status {};
    if (::fstatat(parent->folder.get(), parent->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return true;
    if (errno == ENOENT) return false;
    return std::unexpected(errno);
}

std::string beneath_reason(int error) {
    if (error == ELOOP) return "a symbolic link is in the way";
    if (error == EINVAL) return "the path names . or ..";
    return std::generic_category().message(error);
}

}  // namespace quillory::app
