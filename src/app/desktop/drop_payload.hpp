// The payloads of the three file-drag events that the interface receives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillory::app {

inline constexpr std::string_view kFileDropHoverEvent = "app://file-drop-hover";
inline constexpr std::string_view kFileDropEvent = "app://file-drop";
inline constexpr std::string_view kFileDropCancelledEvent = "app://file-drop-cancelled";
inline constexpr std::string_view kFileDropCancelledPayload = "{}";

// {"paths":[...],"position":{"x":412.0,"y":300.0}}: the paths in the given order, the position in
// physical pixels written as floats. The host leaves out paths that are not valid UTF-8 before this;
// when it did, "skippedPaths" follows with them, made valid for showing, so the page can say so.
std::string file_drop_payload_json(const std::vector<std::string>& paths, double x, double y,
                                   const std::vector<std::string>& skipped = {});

}  // namespace quillory::app
