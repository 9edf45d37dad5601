// The hidden names the program gives its working folders beside a user's files
// (".quillory-import-Ab3dE9"), the mark that tells such a folder as the program's own, and the removal
// of the folders that a killed run left behind. Only a folder of the exact form that holds the mark
// with this program's identity (program_identity.hpp) and that no one holds locked is a leftover: a
// user's folder or file of a similar name, or of the same form with another mark or none, is never
// touched.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace quillory::app {

inline constexpr std::string_view kImportWorkPrefix = ".quillory-import-";
inline constexpr std::string_view kExportWorkPrefix = ".quillory-export-";
inline constexpr std::string_view kUpdateWorkPrefix = ".tmp-updater-";

// The file inside a working folder that marks it as the program's own. It is made while the folder is
// locked and still under a staging name that no cleanup reads (see OwnedWorkingFolder).
inline constexpr std::string_view kWorkMark = ".quillory-working-folder";

// Whether `name` is `prefix` followed by exactly six letters or digits, the form hidden_name gives.
bool is_hidden_work_name(std::string_view name, std::string_view prefix);

// Whether `name` is the mark's or that of a working folder of any of the program's three kinds: a
// name that nothing but the program may make beside a user's files.
bool is_program_work_name(std::string_view name);

// Calls `make` with `prefix`, six random letters or digits and `suffix` until it answers something
// other than EEXIST; those six characters, or the errno `make` answered.
std::expected<std::string, int> make_hidden_name(std::string_view prefix, std::string_view suffix,
                                                  const std::function<int(const std::string&)>& make);

// The text of the mark: a line that says what the folder is, then this program's identity. An errno
// when the identity cannot be had.
std::expected<std::string, int> program_work_mark();

// Whether the open folder `folder` holds the mark (a plain file, never a link) with exactly the text
// `mark`.
bool holds_work_mark(int folder, std::string_view mark);

// For each folder of the open folder `parent` of `prefix`'s form that holds this program's mark and
// that no one holds locked (none at all when the program's identity cannot be had): calls `take` with the folder, opened and locked, and its name; when `take` answers
// true, the folder is removed with all it holds. A folder that cannot be removed stays: a leftover does
// no harm beyond the space it takes.
void take_leftover_work(int parent, std::string_view prefix, const std::function<bool(int folder, const std::string& name)>& take);

// Removes every leftover of `prefix`'s form in `parent`, as take_leftover_work finds them.
void remove_leftover_work(int parent, std::string_view prefix);

// Removes everything below the open folder `folder` but the name `except` in it, never following a
// link; false when anything stayed.
bool remove_folder_contents(int folder, std::string_view except = {});

// Whether `name` in `parent` is, without following a link, the very folder open as `folder`.
bool names_folder(int parent, const std::string& name, int folder);

}  // namespace quillory::app
