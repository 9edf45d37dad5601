#include "app/testing/pause_point.hpp"

#ifdef QUILLORY_FAILPOINTS

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quillory::app {
namespace {

// The variables are read at every call rather than once, so that a test process can name one step
// after another; the steps are reached at most a few thousand times in a run.
struct PauseRequest {
    std::string_view step;
    unsigned long count = 0;
};

std::optional<PauseRequest> requested_pause() {
    const char* value = std::getenv(kPauseAtVariable);
    if (value == nullptr) return std::nullopt;
    const std::string_view text(value);
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    PauseRequest request{text.substr(0, colon)};
    const auto digits = text.substr(colon + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), request.count);
    if (error != std::errc() || end != digits.data() + digits.size() || request.count == 0) return std::nullopt;
    return request;
}

// Whether this is the reach of `step` to pause at: only the named step is counted.
bool reached_for_the_requested_time(std::string_view step, unsigned long count) {
    static std::mutex mutex;
    static std::map<std::string, unsigned long, std::less<>> reached;
    std::lock_guard lock(mutex);
    auto found = reached.find(step);
    if (found == reached.end()) found = reached.emplace(std::string(step), 0).first;
    return ++found->second == count;
}

// Writes the process id under a temporary name and renames it, so that a test that sees the marker
// can read the whole id.
bool create_marker(const std::string& marker) {
    const std::string temporary = marker + ".writing";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string pid = std::to_string(::getpid()) + "\n";
    const bool written = ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
    const bool closed = ::close(fd) == 0;
    return written && closed && std::rename(temporary.c_str(), marker.c_str()) == 0;
}

}  // namespace

void pause_point(std::string_view step) {
    const auto request = requested_pause();
    if (!request || request->step != step || !reached_for_the_requested_time(step, request->count)) return;
    const char* marker = std::getenv(kPauseMarkerVariable);
    if (marker == nullptr || *marker == '\0' || !create_marker(marker)) {
        // Without a marker nobody could let the program go on: go on at once, and say why.
        std::fprintf(stderr, "pause at %.*s: no marker file could be made (set %s)\n", static_cast<int>(step.size()),
                     step.data(), kPauseMarkerVariable);
        return;
    }
    std::fprintf(stderr, "paused at %.*s:%lu until %s is removed\n", static_cast<int>(step.size()), step.data(),
                 request->count, marker);
    while (::access(marker, F_OK) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace quillory::app

#endif
