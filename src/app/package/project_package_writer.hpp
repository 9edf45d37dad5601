// Writing a project package straight to the file the user chose, without holding it in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "app/package/package_progress.hpp"
#include "app/package/project_bundle.hpp"

namespace quillory::app {

// What a written package lacks: the cards whose files it could not take in, because they were gone
// or could not be read, so that the user knows before sending it on.
struct WrittenPackage {
    std::size_t unreadable_files = 0;
    std::vector<std::string> first_unreadable_names;  // card names, at most kNamedUnreadableFiles
};
inline constexpr std::size_t kNamedUnreadableFiles = 10;

// Writes the package of `project_id` to `target` as indented JSON, the same text the interface writes
// for the compact package of export_project_bundle. Each file is read and encoded in blocks. The text
// goes to a file beside `target` that has no name until it is whole and on disk, when it replaces
// `target` (AtomicFileReplacement); on any failure, or when the export is killed, nothing is left
// behind and an existing `target` is untouched. `progress` counts the bytes of the files read so far
// and one for each entry, and reaches the whole once the file is in place.
std::expected<WrittenPackage, std::string> write_project_package(std::int64_t project_id, const BundleSwitches& switches,
                                                       const std::filesystem::path& target,
                                                       const PackageProgress& progress);

}  // namespace quillory::app
