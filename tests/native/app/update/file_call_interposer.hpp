// The file system calls that decide what survives a power cut or a kill (fsync, rename, link, unlink
// and their forms relative to an open folder),
// seen by the app tests: this test program defines them itself and passes each on to the kernel
// unchanged, recording it while a test asks, or ending the process in place of a chosen one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillory::app::testing {

// The exit status of a process ended by kill_before_change.
constexpr int kKilledStatus = 77;

// Records the calls from now on, each as "<call> <path>": "sync <file or folder>", "rename <new name>",
// "link <new name>", "unlink <path>" or "rmdir <path>" (of an empty folder, which is no change).
void start_recording_file_calls();
std::vector<std::string> stop_recording_file_calls();

// Whether a recorded call changes names on the disk (a rename, link or unlink).
bool is_change(const std::string& call);

// For a child process: the `count`-th change from now on is not made; the process ends at once with
// kKilledStatus instead, as if it had been killed just before it.
void kill_before_change(std::size_t count);

}  // namespace quillory::app::testing
