/*
 * Reads one folder in two passes: the first walks the directory stream and queries each entry
 * relative to the open folder, the second sorts what was collected. The descriptor used for the
 * queries belongs to the stream, so the stream must stay open during the walk and the descriptor
 * is not closed separately. An entry whose status cannot be read stays in the list without one;
 * failing to open the folder is what makes the call fail.
 */
#include "db/folder_listing.hpp"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "db/clock.hpp"
#include "db/name_order.hpp"

namespace quillory::db {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Compares up to the terminating NUL, so longer names pass: "..." has a third "." where the NUL
// would have to be, and ".git" differs at its second character.
bool is_self_or_parent(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A time before 1970 counts as none.
std::optional<std::int64_t> listing_time(const statx_timestamp& time) {
    if (time.tv_sec < 0) {
        return std::nullopt;
    }
    return epoch_ms(time.tv_sec, time.tv_nsec);
}

void read_status(int folder_fd, const dirent& raw, FolderListingEntry& entry) {
    struct statx status {};
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    // statx can succeed without filling every requested field, so stx_mask is checked as well. The
    // name is resolved against folder_fd, and the flags keep links from being followed and
    // automounts from being triggered.
    if (statx(folder_fd, raw.d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &status) != 0 ||
        (status.stx_mask & STATX_TYPE) == 0) {
        // Without a status the listing's own type still tells a link apart.
        entry.is_link = raw.d_type == DT_LNK;
        return;
    }
    entry.is_link = S_ISLNK(status.stx_mode);
    ListedStatus& listed = entry.status.emplace();
    listed.is_folder = S_ISDIR(status.stx_mode);
    listed.size = static_cast<std::int64_t>(status.stx_size);
    if ((status.stx_mask & STATX_MTIME) != 0) {
        listed.modified = listing_time(status.stx_mtime);
    }
    if ((status.stx_mask & STATX_BTIME) != 0) {
        listed.created = listing_time(status.stx_btime);
    }
}

// Folds each name once, then orders the entries by name.
void sort_by_name(std::vector<FolderListingEntry>& entries) {
    struct Keyed {
        std::string folded;
        FolderListingEntry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (FolderListingEntry& entry : entries) {
        // Folded before the entry is moved, as the move takes the name with it.
        std::string folded = case_folded_name(entry.name);
        keyed.push_back({std::move(folded), std::move(entry)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return compare_folded_names(a.folded, a.entry.name, b.folded, b.entry.name) < 0;
    });
    // The entries were moved from but never removed, so the vector still has one slot for each
    // sorted element.
    for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = std::move(keyed[i].entry);
}

}  // namespace

std::expected<std::vector<FolderListingEntry>, std::string> read_folder_listing(const std::string& path) {
    DirHandle dir(opendir(path.c_str()));
    if (!dir) {
        return std::unexpected(std::generic_category().message(errno));
    }
    const int folder_fd = dirfd(dir.get());
    std::vector<FolderListingEntry> entries;
    while (true) {
        errno = 0;
        const dirent* raw = readdir(dir.get());
        if (raw == nullptr) {
            break;  // the end, or an entry that cannot be read: what was read so far stands
        }
        if (is_self_or_parent(raw->d_name)) {
            continue;
        }
        FolderListingEntry entry;
        // Copied now, because the next readdir may overwrite the record that raw points to.
        entry.name = raw->d_name;
        read_status(folder_fd, *raw, entry);
        entries.push_back(std::move(entry));
    }
    sort_by_name(entries);
    return entries;
}

}  // namespace quillory::db
