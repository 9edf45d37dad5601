// A rename that never replaces what has the new name.
#pragma once

#include <string>

namespace quillory::app {

// Renames `from` in the open folder `from_fd` to `to` in the open folder `to_fd` unless `to` exists
// there (a dangling link included): 0, EEXIST or ENOTEMPTY when taken, else the errno.
int rename_unless_taken(int from_fd, const std::string& from, int to_fd, const std::string& to);

}  // namespace quillory::app
