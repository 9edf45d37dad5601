// What the open and save dialogs may hand the page. A path that is not valid UTF-8 could reach the
// page only with U+FFFD in place of some of its bytes, which names another file: the page could
// neither read nor save to what the user picked. Such a pick is refused when it is made.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillory::host {

// The message that refuses `picked`, naming each path that is not valid UTF-8 (shown with U+FFFD in
// place of the bytes that are not); nothing when every path is valid.
std::optional<std::string> unusable_pick_message(const std::vector<std::string>& picked);

}  // namespace quillory::host
