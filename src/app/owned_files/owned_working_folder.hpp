// A working folder that the program makes beside a user's files under a hidden name of its own
// ("<prefix>XXXXXX") and removes when its work ends. It is made under a staging name that no cleanup
// reads ("<prefix>XXXXXX.new"), locked, marked as the program's own (program_leftovers.hpp), and only
// then given its working name. So a cleanup that runs at any moment finds under a working name only
// folders that are marked and, while in use, locked; the kernel lets go of the lock when the process
// dies. A lock that cannot be taken is an error, never a reason to go on unlocked.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "app/owned_files/unique_fd.hpp"

namespace quillory::app {

class OwnedWorkingFolder {
public:
    // Makes one in the open folder `parent`, whose descriptor it keeps a copy of; errno on failure.
    static std::expected<OwnedWorkingFolder, int> create(int parent, std::string_view prefix);

    OwnedWorkingFolder(OwnedWorkingFolder&&) noexcept = default;
    OwnedWorkingFolder& operator=(OwnedWorkingFolder&&) = delete;
    OwnedWorkingFolder(const OwnedWorkingFolder&) = delete;
    OwnedWorkingFolder& operator=(const OwnedWorkingFolder&) = delete;
    // Removes the folder with everything in it, unless kept.
    ~OwnedWorkingFolder();

    int fd() const { return folder_.get(); }
    int parent_fd() const { return parent_.get(); }
    const std::string& name() const { return name_; }

    // Whether the parent still holds this very folder under its name: false when someone moved it away
    // or put something else in its place.
    bool in_place() const;
    // The folder stays when this goes (its lock let go): it holds something still needed.
    void keep() { kept_ = true; }

private:
    OwnedWorkingFolder(UniqueFd parent, UniqueFd folder, std::string name)
        : parent_(std::move(parent)), folder_(std::move(folder)), name_(std::move(name)) {}

    UniqueFd parent_;
    UniqueFd folder_;  // held open and locked while the work runs
    std::string name_;
    bool kept_ = false;
};

}  // namespace quillory::app
