// The files of a package as the restore writes them, worked out from the entries the scan reads:
// one record of 32 bytes per entry and the paths packed in an arena, not a document of the package,
// so that a package of a million entries is planned in a few dozen megabytes. An entry that restores
// nothing of its own is not kept at all: one without content or node id that was gone when the
// package was made, or that names again the folder or the empty file of a kept entry. What is kept
// may take at most kPlanBudget bytes; a package that needs more is refused.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/package_import/package_paths.hpp"
#include "app/package_import/package_scanner.hpp"
#include "app/package_import/text_arena.hpp"

namespace quillory::app {

// One file entry: where it goes below the project folder.
class PackageEntry {
public:
    struct Fields {
        bool is_dir = false;
        bool recorded = false;  // its path is a recorded one, of which the common folder is not written
        std::optional<double> node_id;            // the entry's nodeId when a number
        std::optional<std::int64_t> modified_at;  // milliseconds since 1970, when recorded
        std::optional<std::uint32_t> ordinal;     // which Base64 text of the package holds its bytes
        bool missing = false;                     // marked missing in the package
    };
    // `path` must outlive the entry.
    PackageEntry(std::string_view path, const Fields& fields);

    // Its segments joined by "/".
    std::string_view path() const { return {path_, path_size_}; }
    bool is_dir() const { return (flags_ & kDir) != 0; }
    bool recorded() const { return (flags_ & kRecorded) != 0; }
    bool missing() const { return (flags_ & kMissing) != 0; }
    std::optional<double> node_id() const;
    std::optional<std::int64_t> modified_at() const;
    std::optional<std::uint32_t> ordinal() const;

    // Leaves out the first `count` segments of the path, which holds more than that.
    void drop_leading_segments(std::size_t count);

private:
    enum : std::uint8_t { kDir = 1, kRecorded = 2, kNodeId = 4, kModifiedAt = 8, kOrdinal = 16, kMissing = 32 };
    const char* path_;
    double node_id_;
    std::int64_t modified_at_;
    std::uint32_t ordinal_;
    std::uint16_t path_size_;
    std::uint8_t flags_;
};

// A file or folder that was gone or unreadable when the package was made has no bytes to give:
// nothing is written for it, so that no empty file or folder stands in for it and its card is left
// out. Such an entry claims its path for nothing either: other entries may lie beneath it, as files
// of a folder that was gone do (older packages wrote a gone folder as a file). A file without bytes
// that is not marked missing was empty and is restored empty.
inline bool restores_no_file(const PackageEntry& entry) { return entry.missing() && !entry.ordinal(); }

// The most memory the kept entries and their paths may take.
inline constexpr std::size_t kPlanBudget = std::size_t{128} << 20;
inline constexpr std::string_view kPackageTooLarge =
    "This package lists more files than one import can take: its list of files needs more than 128 MiB";

struct PackagePlan {
    std::shared_ptr<const TextArena> paths;  // what the entries' paths view
    std::deque<PackageEntry> entries;        // in package order; grows without copying
    std::size_t entry_count = 0;             // the elements of the files array, kept or not
    std::size_t longest_path = 0;
};

// Collects the entries of the last "files" array of a package as the scan reads them, and refuses an
// entry as soon as it ends when its path cannot be written as it stands.
class PackagePlanner final : public EntryHandler {
public:
    void begin_files() override;
    bool entry(const ScannedEntry& entry) override;

    // The plan, or none when an entry cannot be restored safely: an element that is no object, a
    // path that would leave the project folder or that the file system cannot take, a name that only
    // the program's own working folders bear, a file whose Base64 (`strict`, by ordinal) is not
    // strict, or a file whose path is also a folder of the package.
    std::optional<PackagePlan> finish(const std::vector<bool>& strict);

    // Whether the entries outgrew kPlanBudget; the scan was then ended at once.
    bool over_budget() const { return over_budget_; }

private:
    // Whether `entry` adds nothing to what the kept entries restore.
    bool adds_nothing(const PackageEntry::Fields& fields, std::string_view path) const;

    std::shared_ptr<TextArena> paths_ = std::make_shared<TextArena>();
    std::deque<PackageEntry> entries_;
    std::size_t count_ = 0;
    std::size_t kept_bytes_ = 0;
    // The last kept folder entry and file entry (indexes into entries_), which repeats are told from.
    std::optional<std::size_t> last_folder_;
    std::optional<std::size_t> last_file_;
    CommonFolder common_;
    bool odd_ = false;  // an element that is not an object
    bool over_budget_ = false;
};

}  // namespace quillory::app
