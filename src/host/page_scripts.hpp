// Scripts added to every built-in page at document start.
#pragma once

#include <string_view>

namespace quillory::host {

// The name of the script message handler through which the page calls the native side.
inline constexpr std::string_view kBridgeHandlerName = "quillory";

// Defines window.quillory with invoke(name, args) and listen(event, handler).
std::string_view bridge_script();

// Hands clicks on external links (new window, or Ctrl/Shift held) to the opener.
std::string_view link_interception_script();

// Replaces alert (a native message box, returns at once) and confirm (a promise of the answer).
std::string_view dialog_script();

}  // namespace quillory::host
