// Points of the program where a test build can hold it still, so that a test kills or interrupts it
// at the same step on every machine instead of racing it.
//
// QUILLORY_PAUSE_AT=<step>:<n> names a step and the time it is reached, counted from 1;
// QUILLORY_PAUSE_MARKER=<file> names a file. When the program reaches the step for the n-th time it
// creates the file, holding its process id, and the calling thread waits there while the file exists:
// until the process is killed, or the test removes the file to let it go on.
//
// Only builds with QUILLORY_FAILPOINTS (the test preset) have them; elsewhere the call is empty.
#pragma once

#include <string_view>

namespace quillory::app {

// The variables, as the program reads them.
inline constexpr const char* kPauseAtVariable = "QUILLORY_PAUSE_AT";
inline constexpr const char* kPauseMarkerVariable = "QUILLORY_PAUSE_MARKER";

#ifdef QUILLORY_FAILPOINTS
void pause_point(std::string_view step);
#else
inline void pause_point(std::string_view) {}
#endif

}  // namespace quillory::app
