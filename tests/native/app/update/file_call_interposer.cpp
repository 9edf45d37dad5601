/*
 * Defines the C library's file calls with C linkage, so calls that this program links by name
 * arrive here and are then handed to the kernel through syscall. Renames, links and unlinks pass
 * through before_change, which counts towards a planned kill and then records; fsync and the
 * removal of a folder are recorded only. The recording flag, the list of calls and the countdown
 * are shared between threads and guarded by one mutex.
 */
#include "file_call_interposer.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <utility>

namespace quillory::app::testing {
namespace {

std::mutex recorded_mutex;
bool recording = false;
std::vector<std::string> recorded_calls;
std::size_t changes_until_kill = 0;  // 0: no kill planned

void record(const std::string& call) {
    std::lock_guard lock(recorded_mutex);
    if (recording) recorded_calls.push_back(call);
}

// Called before each change is made.
void before_change(const std::string& call) {
    {
        std::lock_guard lock(recorded_mutex);
        // The countdown moves only while a kill is planned. With a count of 2, the first change
        // lowers it to 1 and goes ahead; the second brings it to 0 and exits before reaching the
        // kernel. _exit runs no exit handlers and flushes no streams, much like a real kill.
        if (changes_until_kill != 0 && --changes_until_kill == 0) _exit(kKilledStatus);
    }
    // Must stay outside the block above: record takes the same mutex, which is not recursive.
    record(call);
}

}  // namespace

void start_recording_file_calls() {
    std::lock_guard lock(recorded_mutex);
    recorded_calls.clear();
    recording = true;
}

std::vector<std::string> stop_recording_file_calls() {
    std::lock_guard lock(recorded_mutex);
    recording = false;
    return std::exchange(recorded_calls, {});
}

bool is_change(const std::string& call) {
    return call.starts_with("rename ") || call.starts_with("link ") || call.starts_with("unlink ");
}

void kill_before_change(std::size_t count) {
    std::lock_guard lock(recorded_mutex);
    changes_until_kill = count;
}

}  // namespace quillory::app::testing

using quillory::app::testing::before_change;

extern "C" int fsync(int descriptor) {
    std::error_code ignored;
    quillory::app::testing::record(
        "sync " + std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), ignored).string());
    // Calling fsync by name here would enter this function again. syscall sets errno and returns
    // -1 on failure, so callers see the usual result.
    return static_cast<int>(syscall(SYS_fsync, descriptor));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    before_change(std::string("rename ") + to);
    return static_cast<int>(syscall(SYS_rename, from, to));
}

extern "C" int link(const char* from, const char* to) noexcept {
    before_change(std::string("link ") + to);
    return static_cast<int>(syscall(SYS_link, from, to));
}

extern "C" int unlink(const char* path) noexcept {
    before_change(std::string("unlink ") + path);
    return static_cast<int>(syscall(SYS_unlink, path));
}

namespace {

// The path of `name` in the open folder `folder`, as the calls above record paths.
std::string path_at(int folder, const char* name) {
    // Such a name does not depend on the descriptor, so it is recorded as given. Otherwise the
    // folder's path is read from its descriptor: "b" in an open /tmp/a becomes /tmp/a/b.
    if (folder == AT_FDCWD || name[0] == '/') return name;
    std::error_code ignored;
    return (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), ignored) / name).string();
}

}  // namespace

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) noexcept {
    before_change("rename " + path_at(to_folder, to));
    return static_cast<int>(syscall(SYS_renameat, from_folder, from, to_folder, to));
}

extern "C" int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) noexcept {
    before_change("link " + path_at(to_folder, to));
    return static_cast<int>(syscall(SYS_linkat, from_folder, from, to_folder, to, flags));
}

// Removing a folder, which must be empty, is recorded but no kill is planned before it: a folder left
// empty by a kill there holds nothing of an installation.
extern "C" int unlinkat(int folder, const char* name, int flags) noexcept {
    if ((flags & AT_REMOVEDIR) != 0) {
        quillory::app::testing::record("rmdir " + path_at(folder, name));
    } else {
        before_change("unlink " + path_at(folder, name));
    }
    return static_cast<int>(syscall(SYS_unlinkat, folder, name, flags));
}
