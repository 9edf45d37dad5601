// What the page is told when the program is asked to end, and how long the program waits for it.
#pragma once

#include <string_view>

namespace quillory::app {

// Sent to the page before the program ends, with a null payload: the page finishes its pending saves,
// and the program ends once every listener has settled.
inline constexpr std::string_view kBeforeExitEvent = "app://before-exit";

// The longest the program waits for the page's answer; a page that does not answer does not keep the
// program running.
inline constexpr unsigned kBeforeExitWaitMs = 2000;

}  // namespace quillory::app
