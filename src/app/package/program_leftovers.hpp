// Work in progress that the program keeps under a hidden name of its own beside a user's files
// (".quillory-import-Ab3dE9"), and the removal of such work that a killed run left behind. A run
// holds an exclusive flock on its own file or folder until it ends, and the kernel lets go of it
// when the run is killed, so a lock that can be taken tells a leftover from work still under way in
// another window or process.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace quillory::app {

inline constexpr std::string_view kImportWorkPrefix = ".quillory-import-";
inline constexpr std::string_view kExportWorkPrefix = ".quillory-export-";

// Whether `name` is `prefix` followed by exactly six letters or digits, the form hidden_name gives.
bool is_hidden_work_name(std::string_view name, std::string_view prefix);

// Calls `make` with `prefix` and six random letters or digits until it answers something other
// than EEXIST; that name, or the errno `make` answered.
std::expected<std::string, int> make_hidden_name(std::string_view prefix,
                                                  const std::function<int(const std::string&)>& make);

enum class WorkKind { file, folder };

// Removes each entry of the open folder `folder_fd` of `prefix`'s form that is a `kind` (never a
// symbolic link) and that no one holds locked; a folder with all it holds. An entry that cannot
// be removed stays: a leftover does no harm beyond the space it takes.
void remove_leftover_work(int folder_fd, std::string_view prefix, WorkKind kind);

// Removes the folder `name` of `parent_fd` and everything below it, never following a link; false
// when anything stayed.
bool remove_folder_tree(int parent_fd, const std::string& name);

}  // namespace quillory::app
