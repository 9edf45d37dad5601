// The hidden folder an import writes a project's files into, beside the project folder they become:
// ".quillory-import-XXXXXX" in the folder the user picked, an OwnedWorkingFolder, holding the project
// folder to be under the name "project". Only once every file in it is on disk is that folder renamed
// to the project folder's name, so a folder under that name is always whole, and an import that is
// stopped part-way leaves nothing that looks like a project folder. What a killed import left is
// removed by the next import into the same folder.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "app/owned_files/owned_working_folder.hpp"

namespace quillory::app {

class ImportWorkingFolder {
public:
    // Removes the working folders that killed imports left in `parent`, then makes a new one.
    static std::expected<ImportWorkingFolder, std::string> create(const std::filesystem::path& parent);

    // The folder the project's files are written into, held open: every file is reached from it.
    int files_fd() const { return files_.get(); }
    // Its path, for messages.
    const std::filesystem::path& path() const { return path_; }

    // With every file below it on disk already (each flushed by its writer), puts the folders below
    // it on disk, then renames it from the held working folder into the held parent under the first
    // of "<name>", "<name> (2)", … that is free there (any entry of that name, a dangling link
    // included, counts as taken) and puts that rename on disk. Fails when the working folder is no
    // longer where it was made. The project folder's path.
    std::expected<std::filesystem::path, std::string> move_into_place(const std::string& name);

private:
    ImportWorkingFolder(OwnedWorkingFolder working, UniqueFd files, std::filesystem::path parent);

    OwnedWorkingFolder working_;
    UniqueFd files_;
    std::filesystem::path parent_;
    std::filesystem::path path_;
};

}  // namespace quillory::app
