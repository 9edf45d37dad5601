// Names and paths of entries met while walking a folder: turning the raw bytes of a name into text,
// joining a name onto a folder path, and the rules for which names a walk leaves out.
#pragma once

#include <string>
#include <string_view>

namespace quillory::db {

// The bytes of a file name or path as UTF-8 text; every ill-formed sequence becomes U+FFFD.
// `valid` tells whether the bytes were well-formed UTF-8 already.
struct NameText {
    std::string text;
    bool valid = true;
};
NameText name_to_text(std::string_view bytes);

// `folder` + "/" + `name`; no second "/" is added when `folder` already ends in one.
std::string join_folder_path(std::string_view folder, std::string_view name);

// The last component of a path as text; the empty text when there is none or it is not
// well-formed UTF-8.
std::string last_path_component_text(std::string_view path);

// A walk leaves out an entry whose name is well-formed UTF-8, not empty and begins with ".".
bool is_dot_name(std::string_view name_bytes);

// True when the system can be handed `path`: a NUL byte would cut it short and name another entry.
bool is_system_path(std::string_view path);

}  // namespace quillory::db
