// A random identity of this user's program, kept in the data folder in a file that only the program
// writes (mode 0600). The mark of each working folder holds it, so that a cleanup can tell a folder
// the program made from one that only looks like it: a file restored from a package or copied from
// elsewhere cannot know it.
#pragma once

#include <expected>
#include <string>

namespace quillory::app {

// The file in the data folder that holds the identity.
inline constexpr const char* kProgramIdentityFileName = "working-folder-identity";

// The identity (32 lowercase hexadecimal digits), made and kept on first need. When the kept file is
// damaged a new one takes its place: folders marked with the old one are then left to the user. An
// errno when the data folder is unknown (ENOENT) or cannot be read or written.
std::expected<std::string, int> program_identity();

}  // namespace quillory::app
