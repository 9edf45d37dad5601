// A file written in the folder of its target that takes the target's place only once it is whole and
// on disk. It has no name while it is written (O_TMPFILE), so a run that is killed leaves nothing
// behind. On a file system without unnamed files it is written under a hidden name of the program's
// own (".quillory-export-XXXXXX"); such leftovers of killed runs are removed when the next file
// is made in that folder.
#pragma once

#include <filesystem>
#include <string>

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
    int fd() const { return fd_; }
    int error() const { return error_; }
    // Whether the file has a name while it is written.
    bool named() const { return !name_.empty(); }

    // Puts the file on disk, puts it in place of the target (replacing an existing one) and puts that
    // on disk; errno on failure, 0 otherwise.
    int replace_target();

private:
    int link_into_place();

    int folder_fd_ = -1;
    int fd_ = -1;
    int error_ = 0;
    std::string target_name_;
    std::string name_;  // the hidden name while written, empty for an unnamed file
    bool kept_ = false;
};

}  // namespace quillory::app
