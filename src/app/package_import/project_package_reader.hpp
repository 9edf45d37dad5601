// Reading a project package from its file without holding it: a first pass checks all of it and
// writes nothing, a second pass restores its files, each as its Base64 is decoded.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/package_import/opened_package.hpp"
#include "app/package_import/package_plan.hpp"
#include "app/package/package_progress.hpp"

namespace quillory::app {

inline constexpr std::string_view kInvalidPackage = "Invalid project export";

// What the first pass found: the records the page re-creates and the files to restore, with the
// package still open for the second pass.
struct CheckedPackage {
    // {"project":…,"nodes":…,"relationships":…}: the records as JSON text, as they stand in the package.
    std::string records;
    std::shared_ptr<OpenedPackage> file;
    PackagePlan plan;
};

// The first pass. "Invalid project export" for a package that cannot be restored safely: not JSON (by
// the rules the page's own parser follows), nested too deep, a missing part, an entry whose path
// leaves the project folder or cannot be written as it stands or bears a name of the program's own
// working folders, Base64 that is not strict, or a file entry whose path is also a folder of another
// entry; kPackageTooLarge for one whose list of files outgrows kPlanBudget. Progress counts bytes of
// two passes.
std::expected<CheckedPackage, std::string> check_project_package(const std::filesystem::path& package,
                                                                 const PackageProgress& progress);

struct RestoredPackage {
    std::filesystem::path folder;  // empty when the package has no file entries
    // The restored path of each entry's nodeId, in the order of the entries.
    std::vector<std::pair<nlohmann::json, std::string>> node_paths;
    // The nodeId of each entry whose file or folder was missing when the package was made, in the
    // order of the entries: nothing was written for it, so its card has nothing to stand for.
    std::vector<nlohmann::json> missing_node_ids;
};

// The second pass, over the file the check opened (refused when it changed since, or when its paths
// would grow too long below `parent`, and "Invalid project export" for a `folder_name` of a working
// folder's form): makes the first of "<folder_name>", "<folder_name> (2)", … that does not exist in
// `parent` (a symbolic link of that name counts as taken) and writes every entry below it, never
// through a link, with the modification time its entry records, except a file or folder that was
// missing when the package was made (restores_no_file). An entry's path written twice is written
// once.
std::expected<RestoredPackage, std::string> restore_project_package(const CheckedPackage& checked,
                                                                    const std::filesystem::path& parent,
                                                                    const std::string& folder_name,
                                                                    const PackageProgress& progress);

}  // namespace quillory::app
