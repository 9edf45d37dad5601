// Reading JSON text into a parsed value, quickly for texts that carry long strings (a package file
// of hundreds of megabytes passes through here on its way to the disk).
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillory::app {

// The value of `text` exactly as `nlohmann::json::parse(text, nullptr, false)` gives it: a discarded
// value when the text is not JSON. Plain texts are read by a scanner that copies string runs whole;
// anything it does not take (byte order mark, lone surrogate escapes, invalid UTF-8, deep nesting,
// any error) is read by nlohmann's own parser, so the answer never differs.
nlohmann::json read_json_text(std::string_view text);

// The scanner alone: nullopt where it leaves the text to nlohmann's parser.
std::optional<nlohmann::json> read_plain_json_text(std::string_view text);

}  // namespace quillory::app
