/*
 * Creates randomly named work entries and clears away those whose owner is gone. The name check
 * and the name maker share one alphabet and suffix length, so a name made here is recognised later
 * by the sweep. The sweep lists a folder, filters by name, then opens, locks and re-checks a
 * candidate before deleting it. Everything works relative to open folder descriptors rather than
 * full paths.
 */
#include "app/package/program_leftovers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

namespace quillory::app {

namespace {

constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
constexpr int kNameAttempts = 100;

bool is_name_character(char c) { return kNameCharacters.find(c) != std::string_view::npos; }

// The names in the open folder `fd`, without "." and "..".
std::vector<std::string> names_in(int fd) {
    std::vector<std::string> names;
    // A second descriptor is opened because closedir closes the one it was given; the caller's
    // `fd` stays open and its read position does not move.
    const int listing_fd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0) return names;
    DIR* listing = ::fdopendir(listing_fd);
    if (listing == nullptr) {
        ::close(listing_fd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

}  // namespace

bool is_hidden_work_name(std::string_view name, std::string_view prefix) {
    // The length test comes first, so the suffix is exactly six characters: ".quillory-import-"
    // has 17, so only names of 23 go on.
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) return false;
    for (const char c : name.substr(prefix.size())) {
        if (!is_name_character(c)) return false;
    }
    return true;
}

std::expected<std::string, int> make_hidden_name(std::string_view prefix,
                                                  const std::function<int(const std::string&)>& make) {
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name(prefix);
        for (std::size_t i = 0; i < kSuffixLength; ++i) name.push_back(kNameCharacters[pick(device)]);
        const int error = make(name);
        if (error == 0) return name;
        // Only a taken name is worth another draw; any other errno would likely meet the next name
        // too. After 100 taken names the answer is EEXIST itself.
        if (error != EEXIST) return std::unexpected(error);
    }
    return std::unexpected(EEXIST);
}

bool remove_folder_tree(int parent_fd, const std::string& name) {
    const int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = true;
    for (const auto& child : names_in(fd)) {
        struct stat status {};
        if (::fstatat(fd, child.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            removed = false;
        } else if (S_ISDIR(status.st_mode)) {
            // The recursive call stands before `&&`, so the remaining children are still removed
            // after an earlier failure.
            removed = remove_folder_tree(fd, child) && removed;
        } else if (::unlinkat(fd, child.c_str(), 0) != 0) {
            removed = false;
        }
    }
    ::close(fd);
    // AT_REMOVEDIR takes only an empty folder, so a folder whose listing failed and came back
    // empty is not lost: the call fails and the answer is false.
    return removed && ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0;
}

void remove_leftover_work(int folder_fd, std::string_view prefix, WorkKind kind) {
    for (const auto& name : names_in(folder_fd)) {
        if (!is_hidden_work_name(name, prefix)) continue;
        const bool folder = kind == WorkKind::folder;
        // O_NONBLOCK keeps a pipe of that name from stalling the open; O_NOFOLLOW makes a symbolic
        // link fail here.
        const int fd = ::openat(folder_fd, name.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
        if (fd < 0) continue;
        struct stat opened {};
        // `opened` describes the descriptor, `named` what the name leads to once the lock is held;
        // differing device or inode means the entry was swapped in between.
        struct stat named {};
        // Only the program's own kind of entry, still under that name, and no longer in use.
        const bool leftover = ::fstat(fd, &opened) == 0 && (folder ? S_ISDIR(opened.st_mode) : S_ISREG(opened.st_mode)) &&
                              ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                              ::fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                              named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
        if (leftover) {
            if (folder) {
                // `fd` stays open during the removal, so the lock is held until the entry is gone.
                remove_folder_tree(folder_fd, name);
            } else {
                ::unlinkat(folder_fd, name.c_str(), 0);
            }
        }
        ::close(fd);
    }
}

}  // namespace quillory::app
