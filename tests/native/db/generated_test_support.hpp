// Helpers for the generated-view suites: a temporary folder tree and a way to make a folder
// unreadable even when the tests run as root.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace quillory::db::testing {

// A fresh folder under the system's temporary folder, removed with everything inside it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillory-views-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& relative) const { return path_ + "/" + relative; }

    // Creates a file (and its missing folders) holding `contents`.
    std::string file(const std::string& relative, const std::string& contents = "x") const {
        const std::string full = at(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << contents;
        return full;
    }
    std::string folder(const std::string& relative) const {
        const std::string full = at(relative);
        std::filesystem::create_directories(full);
        return full;
    }

private:
    std::string path_;
};

// Sets the last-write time of `path` (not following links) to `ms` milliseconds since the epoch.
inline void set_modified_ms(const std::string& path, std::int64_t ms) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    times[1].tv_nsec = static_cast<long>((ms - times[1].tv_sec * 1000) * 1'000'000);
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// While alive, this thread's permission checks apply even to root: the capabilities that override
// file modes are taken out of the effective set and put back afterwards.
class FileModesEnforced {
public:
    FileModesEnforced() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~FileModesEnforced() {
        if (active_) {
            syscall(SYS_capset, &header_, saved_);
        }
    }
    FileModesEnforced(const FileModesEnforced&) = delete;
    FileModesEnforced& operator=(const FileModesEnforced&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// True when the file system under `path` reports birth times.
inline bool reports_birth_time(const std::string& path) {
    struct statx status {};
    return statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status) == 0 && (status.stx_mask & STATX_BTIME) != 0;
}

}  // namespace quillory::db::testing
