// The files of a package as the restore writes them, worked out from the entries the scan reads:
// one small record per entry and the paths packed in an arena, not a document of the package, so
// that a package of a million entries is planned in a few dozen megabytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/package_import/package_paths.hpp"
#include "app/package_import/package_scanner.hpp"
#include "app/package_import/text_arena.hpp"

namespace quillory::app {

// One file entry: where it goes below the project folder.
struct PackageEntry {
    std::string_view path;  // its segments joined by "/"; lives in the plan's arena
    bool is_dir = false;
    std::optional<double> node_id;             // the entry's nodeId when a number
    std::optional<std::int64_t> modified_at;   // milliseconds since 1970, when recorded
    std::optional<std::size_t> ordinal;        // which Base64 text of the package holds its bytes
    bool missing = false;                      // marked missing in the package
};

// A file that was gone or unreadable when the package was made has no bytes to give: nothing is
// written for it, so that no empty file stands in for it and its card is left out. A file without
// bytes that is not marked missing was empty and is restored empty.
inline bool restores_no_file(const PackageEntry& entry) { return entry.missing && !entry.is_dir && !entry.ordinal; }

struct PackagePlan {
    std::shared_ptr<const TextArena> paths;  // what the entries' paths view
    std::vector<PackageEntry> entries;
    std::size_t longest_path = 0;
};

// Collects the entries of the last "files" array of a package as the scan reads them.
class PackagePlanner final : public EntryHandler {
public:
    void begin_files() override;
    bool entry(const ScannedEntry& entry) override;

    // The plan, or none when an entry cannot be restored safely: an element that is no object, a
    // path that would leave the project folder or that the file system cannot take, a file whose
    // Base64 (`strict`, by ordinal) is not strict, or a file whose path is also a folder of the
    // package.
    std::optional<PackagePlan> finish(const std::vector<bool>& strict);

private:
    std::shared_ptr<TextArena> paths_ = std::make_shared<TextArena>();
    std::vector<PackageEntry> entries_;
    std::vector<bool> recorded_;  // whether each entry's path is a recorded one, below the common folder
    CommonFolder common_;
    bool odd_ = false;  // an element that is not an object
};

}  // namespace quillory::app
