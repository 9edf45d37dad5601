// A file written in the folder of its target that takes the target's place only once it is whole and
// on disk. It has no name while it is written (O_TMPFILE), so a run that is killed leaves nothing
// behind. On a file system without unnamed files it is written inside a working folder of the
// program's own (".quillory-export-XXXXXX", an OwnedWorkingFolder); such leftovers of killed runs
// are removed when the next file is made in that folder, and nothing else is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/owned_files/owned_working_folder.hpp"
#include "app/owned_files/unique_fd.hpp"

namespace quillory::app {

class AtomicFileReplacement {
public:
    enum class Naming { unnamed_where_possible, named };

    // Opens the new file beside `target`; see fd() and error().
    explicit AtomicFileReplacement(const std::filesystem::path& target,
                                   Naming naming = Naming::unnamed_where_possible);
    AtomicFileReplacement(const AtomicFileReplacement&) = delete;
    AtomicFileReplacement& operator=(const AtomicFileReplacement&) = delete;
    // Removes the file unless it took the target's place.
    ~AtomicFileReplacement();

    // The file to write, or -1 when it could not be made (see error()).
    int fd() const { return file_.get(); }
    int error() const { return error_; }
    // Whether the file has a name while it is written.
    bool named() const { return working_.has_value(); }

    // Puts the file on disk, puts it in place of the target (replacing an existing one) and puts that
    // on disk; errno on failure, 0 otherwise.
    int replace_target();

private:
    int link_into_place();
    int open_working_folder();

    UniqueFd folder_;
    UniqueFd file_;
    std::optional<OwnedWorkingFolder> working_;  // where the file has its name, when it has one
    int error_ = 0;
    std::string target_name_;
};

}  // namespace quillory::app
