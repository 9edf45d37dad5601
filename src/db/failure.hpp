// The wording of a failed database step: "Failed to <label>: <text>".
#pragma once

#include <string>
#include <string_view>

namespace quillory::db {

inline std::string failed_to(std::string_view label, std::string_view text) {
    std::string message = "Failed to ";
    message.append(label);
    message.append(": ");
    message.append(text);
    return message;
}

}  // namespace quillory::db
