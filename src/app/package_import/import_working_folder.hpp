// The hidden folder an import writes a project's files into, beside the project folder it becomes:
// ".quillory-import-XXXXXX" in the folder the user picked. Only once every file in it is on disk is
// it renamed to the project folder's name, so a folder under that name is always whole, and an
// import that is stopped part-way leaves nothing that looks like a project folder. What a killed
// import left is removed by the next import into the same folder.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace quillory::app {

class ImportWorkingFolder {
public:
    // Removes the working folders that killed imports left in `parent`, then makes a new one.
    static std::expected<ImportWorkingFolder, std::string> create(const std::filesystem::path& parent);

    ImportWorkingFolder(ImportWorkingFolder&& other) noexcept;
    ImportWorkingFolder& operator=(ImportWorkingFolder&&) = delete;
    ImportWorkingFolder(const ImportWorkingFolder&) = delete;
    ImportWorkingFolder& operator=(const ImportWorkingFolder&) = delete;
    // Removes the folder with everything in it, unless it was moved into place.
    ~ImportWorkingFolder();

    const std::filesystem::path& path() const { return path_; }

    // With every file below it on disk already (each flushed by its writer), puts the folders below
    // it and itself on disk, then renames it to the first of "<name>", "<name> (2)", … that is free
    // in the parent (any entry of that name, a dangling link included, counts as taken) and puts that
    // rename on disk. The project folder's path.
    std::expected<std::filesystem::path, std::string> move_into_place(const std::string& name);

private:
    ImportWorkingFolder(int parent_fd, int fd, std::filesystem::path parent, std::string name);

    int parent_fd_;
    int fd_;  // held open and locked while the import runs
    std::filesystem::path parent_;
    std::string name_;
    std::filesystem::path path_;
    bool placed_ = false;
};

}  // namespace quillory::app
