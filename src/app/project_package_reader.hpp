// Reading a project package from its file without holding it: a first pass checks all of it and
// writes nothing, a second pass restores its files, each as its Base64 is decoded.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/package_progress.hpp"

namespace quillory::app {

inline constexpr std::string_view kInvalidPackage = "Invalid project export";

// One file entry of a checked package: where it goes below the project folder.
struct PackageEntry {
    std::vector<std::string> segments;
    bool is_dir = false;
    nlohmann::json node_id;                  // the entry's nodeId when a number, else null
    std::optional<std::int64_t> modified_at;  // milliseconds since 1970, when recorded
    std::optional<std::size_t> ordinal;        // which Base64 text of the package holds its bytes
};

// What the first pass found: the records as they are in the package and the entries to restore.
struct CheckedPackage {
    nlohmann::json project;
    nlohmann::json nodes;
    nlohmann::json relationships;
    std::vector<PackageEntry> entries;
};

// The first pass. "Invalid project export" for a package that cannot be restored safely: not JSON, a
// missing part, an entry whose path leaves the project folder, Base64 that is not strict, or a file
// entry whose path is also a folder of another entry. Progress counts bytes of two passes.
std::expected<CheckedPackage, std::string> check_project_package(const std::filesystem::path& package,
                                                                 const PackageProgress& progress);

struct RestoredPackage {
    std::filesystem::path folder;  // empty when the package has no file entries
    // The restored path of each entry's nodeId, in the order of the entries.
    std::vector<std::pair<nlohmann::json, std::string>> node_paths;
};

// The second pass: makes the first of "<folder_name>", "<folder_name> (2)", … that does not exist in
// `parent` (a symbolic link of that name counts as taken) and writes every entry below it, never
// through a link, with the modification time its entry records. An entry's path written twice is
// written once.
std::expected<RestoredPackage, std::string> restore_project_package(const std::filesystem::path& package,
                                                                    const CheckedPackage& checked,
                                                                    const std::filesystem::path& parent,
                                                                    const std::string& folder_name,
                                                                    const PackageProgress& progress);

}  // namespace quillory::app
