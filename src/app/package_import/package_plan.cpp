#include "app/package_import/package_plan.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/owned_files/program_leftovers.hpp"

namespace quillory::app {

namespace {

std::optional<std::int64_t> milliseconds(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value) || *value < -9.0e15 || *value > 9.0e15) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

// Byte order with "/" before every other byte: the paths below a folder then follow the folder's
// own path at once.
bool path_before(std::string_view a, std::string_view b) {
    const auto rank = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return rank(x) < rank(y); });
}

// Whether a file's path is also a folder entry or a folder that another entry lies in.
bool file_is_also_folder(const std::deque<PackageEntry>& entries) {
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::ranges::sort(order, [&](std::uint32_t a, std::uint32_t b) { return path_before(entries[a].path(), entries[b].path()); });
    for (std::size_t at = 0; at < order.size();) {
        const std::string_view path = entries[order[at]].path();
        bool file = false, folder = false;
        std::size_t next = at;
        for (; next < order.size() && entries[order[next]].path() == path; ++next) {
            const PackageEntry& entry = entries[order[next]];
            if (!restores_no_file(entry)) (entry.is_dir() ? folder : file) = true;
        }
        if (file && folder) return true;
        if (file && next < order.size()) {
            const std::string_view after = entries[order[next]].path();
            if (after.size() > path.size() && after.starts_with(path) && after[path.size()] == '/') return true;
        }
        at = next;
    }
    return false;
}

// Whether a segment of `path` bears a name of the program's own working folders or their mark: a
// folder restored under such a name would be taken by a later cleanup for the program's leftover.
bool names_program_work(std::string_view path) {
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (is_program_work_name(path.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

PackageEntry::PackageEntry(std::string_view path, const Fields& fields)
    : path_(path.data()),
      node_id_(fields.node_id.value_or(0)),
      modified_at_(fields.modified_at.value_or(0)),
      ordinal_(fields.ordinal.value_or(0)),
      path_size_(static_cast<std::uint16_t>(path.size())),
      flags_(static_cast<std::uint8_t>((fields.is_dir ? kDir : 0) | (fields.recorded ? kRecorded : 0) |
                                       (fields.node_id ? kNodeId : 0) | (fields.modified_at ? kModifiedAt : 0) |
                                       (fields.ordinal ? kOrdinal : 0) | (fields.missing ? kMissing : 0))) {}

std::optional<double> PackageEntry::node_id() const {
    return (flags_ & kNodeId) != 0 ? std::optional(node_id_) : std::nullopt;
}

std::optional<std::int64_t> PackageEntry::modified_at() const {
    return (flags_ & kModifiedAt) != 0 ? std::optional(modified_at_) : std::nullopt;
}

std::optional<std::uint32_t> PackageEntry::ordinal() const {
    return (flags_ & kOrdinal) != 0 ? std::optional(ordinal_) : std::nullopt;
}

void PackageEntry::drop_leading_segments(std::size_t count) {
    std::string_view path = this->path();
    for (std::size_t dropped = 0; dropped < count; ++dropped) path.remove_prefix(path.find('/') + 1);
    path_ = path.data();
    path_size_ = static_cast<std::uint16_t>(path.size());
}

void PackagePlanner::begin_files() {
    paths_ = std::make_shared<TextArena>();
    entries_ = {};
    count_ = 0;
    kept_bytes_ = 0;
    last_folder_.reset();
    last_file_.reset();
    common_ = {};
    odd_ = false;
}

bool PackagePlanner::adds_nothing(const PackageEntry::Fields& fields, std::string_view path) const {
    if (fields.ordinal) return false;
    // Gone when the package was made, and no card to name as left out.
    if (fields.missing && !fields.node_id) return true;
    // The same folder or empty file as a kept entry, for the same card or none: the restore writes a
    // path once, and the kept entry takes its place in time too.
    const auto& last = fields.is_dir ? last_folder_ : last_file_;
    if (!last) return false;
    const PackageEntry& kept = entries_[*last];
    return kept.path() == path && kept.recorded() == fields.recorded && kept.missing() == fields.missing &&
           !kept.ordinal() && (!fields.node_id || kept.node_id() == fields.node_id);
}

bool PackagePlanner::entry(const ScannedEntry& scanned) {
    ++count_;
    if (!scanned.object) {
        odd_ = true;
        return true;
    }
    // The recorded path below the common folder; else the file name; else "file-" and the node id.
    const bool recorded = scanned.path.any();
    const PackagePathText& name = recorded ? scanned.path : scanned.file_name.any() ? scanned.file_name : scanned.node_id_name;
    const std::string_view path = name.joined();
    // Every segment of a recorded path is checked, those of the common folder too: a path on a disk
    // never holds a "..", and the common folder is only known at the end.
    if (name.too_long() || !(recorded ? writable_segments(path) : writable_relative_path(path))) return false;
    if (scanned.content && *scanned.content > UINT32_MAX) return false;
    if (recorded) common_.add(path);

    const PackageEntry::Fields fields{scanned.is_dir, recorded, scanned.node_id, milliseconds(scanned.modified_at),
                                      scanned.content ? std::optional(static_cast<std::uint32_t>(*scanned.content))
                                                      : std::nullopt,
                                      scanned.missing};
    if (adds_nothing(fields, path)) return true;
    // The path of the entry before is shared when it is the same, as in a run of entries for one file.
    const bool same_path = !entries_.empty() && entries_.back().path() == path;
    kept_bytes_ += sizeof(PackageEntry) + (same_path ? 0 : path.size());
    if (kept_bytes_ > kPlanBudget) {
        over_budget_ = true;
        return false;
    }
    entries_.emplace_back(same_path ? entries_.back().path() : paths_->keep(path), fields);
    (fields.is_dir ? last_folder_ : last_file_) = entries_.size() - 1;
    return true;
}

std::optional<PackagePlan> PackagePlanner::finish(const std::vector<bool>& strict) {
    if (odd_ || entries_.size() > UINT32_MAX) return std::nullopt;
    const std::size_t common = common_.length();
    PackagePlan plan;
    for (PackageEntry& entry : entries_) {
        if (entry.recorded()) entry.drop_leading_segments(common);  // the common folder leaves a segment
        if (!writable_relative_path(entry.path()) || names_program_work(entry.path())) return std::nullopt;
        if (const auto ordinal = entry.ordinal(); !entry.is_dir() && ordinal && (*ordinal >= strict.size() || !strict[*ordinal])) {
            return std::nullopt;
        }
        plan.longest_path = std::max(plan.longest_path, entry.path().size());
    }
    // A file whose path is also a folder of the package cannot be restored whole.
    if (file_is_also_folder(entries_)) return std::nullopt;
    plan.entries = std::move(entries_);
    plan.entry_count = count_;
    plan.paths = std::move(paths_);
    return plan;
}

}  // namespace quillory::app
