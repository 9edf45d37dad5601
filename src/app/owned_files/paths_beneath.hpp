// Folders and files reached beneath a folder that the caller holds open, one name at a time and never
// through a symbolic link (O_NOFOLLOW at each step), so that a link put anywhere on the way, even
// while the program runs, cannot lead outside it. A relative path is names joined by "/"; none may
// be empty, "." or "..".
#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <string_view>

#include "app/owned_files/unique_fd.hpp"

namespace quillory::app {

// The folder `relative` beneath `base` ("" is `base` itself); with `create`, missing folders are made
// on the way. On failure the errno: ELOOP where a symbolic link is in the way, ENOTDIR where a file is.
std::expected<UniqueFd, int> open_folder_beneath(int base, std::string_view relative, bool create);

// The folder that holds `relative` beneath `base`, opened as open_folder_beneath does, and the last
// name of `relative`.
struct ParentBeneath {
    UniqueFd folder;
    std::string name;
};
std::expected<ParentBeneath, int> open_parent_beneath(int base, std::string_view relative, bool create);

// Makes the file `relative` beneath `base`, open for writing; the file must not exist yet (O_EXCL),
// so nothing that was there before is ever written to. Its folders must exist.
std::expected<UniqueFd, int> create_file_beneath(int base, std::string_view relative, mode_t mode);

// Whether anything (a link included) has the name `relative` beneath `base`, its folders reached as
// open_folder_beneath reaches them: an errno when that cannot be told.
std::expected<bool, int> exists_beneath(int base, std::string_view relative);

// A plain sentence for an errno of these functions.
std::string beneath_reason(int error);

}  // namespace quillory::app
