/*
 * Names, marks, recognises and removes the program's working folders. Making one draws a name from
 * make_hidden_name and writes the text of program_work_mark; cleanup goes the other way, from a
 * listing of the parent through the name's form, the lock, the mark and the folder's identity to
 * removal. The tests work on an open descriptor, and names_folder ties that descriptor back to the
 * name before the name is removed.
 */
#include "app/owned_files/program_leftovers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

#include "app/owned_files/program_identity.hpp"
#include "app/owned_files/unique_fd.hpp"

namespace quillory::app {

namespace {

// 62 characters in six places give about 56.8 billion names, so a clash is rare and the attempts
// below seldom repeat.
constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
constexpr int kNameAttempts = 100;

bool is_name_character(char c) { return kNameCharacters.find(c) != std::string_view::npos; }

// The names in the open folder `fd`, without "." and "..".
std::vector<std::string> names_in(int fd) {
    // The names are gathered before the caller removes anything, so deletions cannot disturb a
    // running readdir. Opening "." anew gives the listing its own read position, and closedir
    // closes that descriptor, not `fd`.
    std::vector<std::string> names;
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
    // The exact length keeps staging names out: ".quillory-import-Ab3dE9" has 17 + 6 = 23
    // characters and passes, while the same name with ".new" has 27 and fails.
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) return false;
    for (const char c : name.substr(prefix.size())) {
        if (!is_name_character(c)) return false;
    }
    return true;
}

std::expected<std::string, int> make_hidden_name(std::string_view prefix, std::string_view suffix,
                                                  const std::function<int(const std::string&)>& make) {
    std::random_device device;
    // Both bounds are included, hence the size less one.
    std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string random;
        for (std::size_t i = 0; i < kSuffixLength; ++i) random.push_back(kNameCharacters[pick(device)]);
        const int error = make(std::string(prefix) + random + std::string(suffix));
        // Only the six characters go back, so the caller can build another name from them, as
        // OwnedWorkingFolder does when it drops the staging suffix.
        if (error == 0) return random;
        if (error != EEXIST) return std::unexpected(error);
    }
    return std::unexpected(EEXIST);
}

bool is_program_work_name(std::string_view name) {
    return name == kWorkMark || is_hidden_work_name(name, kImportWorkPrefix) ||
           is_hidden_work_name(name, kExportWorkPrefix) || is_hidden_work_name(name, kUpdateWorkPrefix);
}

std::expected<std::string, int> program_work_mark() {
    auto identity = program_identity();
    if (!identity) return std::unexpected(identity.error());
    // holds_work_mark compares this text byte for byte, so changing even the wording makes folders
    // marked earlier unrecognisable to cleanup.
    return "Quillory's working folder; removed when its work ends.\n" + *identity + "\n";
}

bool holds_work_mark(int folder, std::string_view mark) {
    // O_NONBLOCK keeps the open from waiting if a named pipe has the mark's name; the checks below
    // then refuse anything but a regular file of the exact size.
    UniqueFd file(::openat(folder, std::string(kWorkMark).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != static_cast<off_t>(mark.size())) {
        return false;
    }
    std::string text(mark.size(), '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t count = ::read(file.get(), text.data() + length, text.size() - length);
        if (count < 0 && errno == EINTR) continue;
        // An end of file here means the file shrank after its size was taken.
        if (count <= 0) return false;
        length += static_cast<std::size_t>(count);
    }
    return text == mark;
}

bool names_folder(int parent, const std::string& name, int folder) {
    // An inode number is unique only within one device, so both are compared. While `folder` is
    // open its inode cannot be reused for another folder.
    struct stat named {};
    struct stat opened {};
    return ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(folder, &opened) == 0 &&
           S_ISDIR(named.st_mode) && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

bool remove_folder_contents(int folder, std::string_view except) {
    bool removed = true;
    for (const auto& child : names_in(folder)) {
        // The exception holds at the top level only; the recursive call passes none, so a file of
        // that name deeper down is removed.
        if (!except.empty() && child == except) continue;
        struct stat status {};
        if (::fstatat(folder, child.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // One failure does not stop the loop: the rest is still removed, and the result tells
            // the caller that the folder is not empty.
            removed = false;
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            UniqueFd below(::openat(folder, child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // Contents go first because AT_REMOVEDIR removes only an empty folder. Each level of
            // depth keeps one more descriptor open.
            if (!below.valid() || !remove_folder_contents(below.get()) || ::unlinkat(folder, child.c_str(), AT_REMOVEDIR) != 0) {
                removed = false;
            }
        } else if (::unlinkat(folder, child.c_str(), 0) != 0) {
            removed = false;
        }
    }
    return removed;
}

void take_leftover_work(int parent, std::string_view prefix, const std::function<bool(int, const std::string&)>& take) {
    // Without the identity no folder can be told as the program's own.
    const auto mark_text = program_work_mark();
    if (!mark_text) return;
    for (const auto& name : names_in(parent)) {
        if (!is_hidden_work_name(name, prefix)) continue;
        // The lock is taken before the mark is read and the name compared, so both hold for a
        // folder no cooperating process is using. LOCK_NB skips a busy folder instead of waiting;
        // the lock goes when `folder` closes at the end of the turn.
        UniqueFd folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // Only a folder the program marked, still under that name, and no longer in use.
        if (!folder.valid() || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0 || !holds_work_mark(folder.get(), *mark_text) ||
            !names_folder(parent, name, folder.get()) || !take(folder.get(), name)) {
            continue;
        }
        // The mark goes last, so that a removal cut short is finished by the next one.
        const std::string mark(kWorkMark);
        // The name is compared again because `take` and the removal take time, during which the
        // folder may have been moved.
        if (remove_folder_contents(folder.get(), mark) && ::unlinkat(folder.get(), mark.c_str(), 0) == 0 &&
            names_folder(parent, name, folder.get())) {
            ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        }
    }
}

void remove_leftover_work(int parent, std::string_view prefix) {
    take_leftover_work(parent, prefix, [](int, const std::string&) { return true; });
}

}  // namespace quillory::app
