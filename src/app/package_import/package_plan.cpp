#include "app/package_import/package_plan.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/package_import/package_paths.hpp"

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
bool file_is_also_folder(const std::vector<PackageEntry>& entries) {
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::ranges::sort(order, [&](std::uint32_t a, std::uint32_t b) { return path_before(entries[a].path, entries[b].path); });
    for (std::size_t at = 0; at < order.size();) {
        const std::string_view path = entries[order[at]].path;
        bool file = false, folder = false;
        std::size_t next = at;
        for (; next < order.size() && entries[order[next]].path == path; ++next) {
            (entries[order[next]].is_dir ? folder : file) = true;
        }
        if (file && folder) return true;
        if (file && next < order.size()) {
            const std::string_view after = entries[order[next]].path;
            if (after.size() > path.size() && after.starts_with(path) && after[path.size()] == '/') return true;
        }
        at = next;
    }
    return false;
}

}  // namespace

void PackagePlanner::begin_files() {
    paths_ = std::make_shared<TextArena>();
    entries_ = {};
    recorded_ = {};
    common_ = {};
    odd_ = false;
}

bool PackagePlanner::entry(const ScannedEntry& scanned) {
    if (!scanned.object) {
        odd_ = true;
        return true;
    }
    // The recorded path below the common folder; else the file name; else "file-" and the node id.
    std::vector<std::string> segments;
    const bool recorded = scanned.path && !scanned.path->empty();
    if (recorded) {
        segments = package_path_segments(*scanned.path);
        common_.add(segments);
    } else if (scanned.file_name && !scanned.file_name->empty()) {
        segments = package_path_segments(*scanned.file_name);
    } else {
        segments = package_path_segments("file-" + scanned.node_id_text);
    }
    entries_.push_back(PackageEntry{paths_->keep(joined_segments(segments)), scanned.is_dir, scanned.node_id,
                                    milliseconds(scanned.modified_at), scanned.content, scanned.missing});
    recorded_.push_back(recorded);
    return true;
}

std::optional<PackagePlan> PackagePlanner::finish(const std::vector<bool>& strict) {
    if (odd_ || entries_.size() > UINT32_MAX) return std::nullopt;
    const std::size_t common = common_.length();
    PackagePlan plan;
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        PackageEntry& entry = entries_[index];
        for (std::size_t skipped = 0; recorded_[index] && skipped < common; ++skipped) {
            entry.path.remove_prefix(entry.path.find('/') + 1);  // always found: the common folder leaves a segment
        }
        if (!writable_relative_path(entry.path)) return std::nullopt;
        if (!entry.is_dir && entry.ordinal && (*entry.ordinal >= strict.size() || !strict[*entry.ordinal])) {
            return std::nullopt;
        }
        plan.longest_path = std::max(plan.longest_path, entry.path.size());
    }
    // A file whose path is also a folder of the package cannot be restored whole.
    if (file_is_also_folder(entries_)) return std::nullopt;
    recorded_ = {};
    plan.entries = std::move(entries_);
    plan.paths = std::move(paths_);
    return plan;
}

}  // namespace quillory::app
