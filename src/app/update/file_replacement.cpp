#include "app/update/file_replacement.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "app/owned_files/paths_beneath.hpp"
#include "app/owned_files/unique_fd.hpp"
#include "app/testing/pause_point.hpp"
#include "app/update/replacement_journal.hpp"

namespace quillory::app {
namespace {

namespace fs = std::filesystem;

std::string system_message(int error) { return std::strerror(error); }

constexpr const char* kJournalName = "journal";

bool exists_here(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// What the moves of `order` will do, read from the installed folder before the first one.
ReplacementJournal plan_moves(const fs::path& installed, const std::vector<fs::path>& order) {
    ReplacementJournal journal;
    std::set<fs::path> planned_folders;
    for (const auto& relative : order) {
        journal.files.push_back({relative, exists_here(installed / relative)});
        std::vector<fs::path> missing;
        for (auto folder = relative.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            std::error_code ignored;
            if (planned_folders.contains(folder) || fs::is_directory(installed / folder, ignored)) break;
            missing.push_back(folder);
        }
        for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
            planned_folders.insert(*folder);
            journal.made_folders.push_back(*folder);
        }
    }
    return journal;
}

// Flushes every installed folder whose names the moves change; gives the first failure.
std::expected<void, std::string> sync_moved_folders(const fs::path& installed, const ReplacementJournal& journal) {
    std::set<fs::path> folders;
    for (const auto& file : journal.files) folders.insert((installed / file.relative).parent_path());
    for (const auto& folder : journal.made_folders) folders.insert((installed / folder).parent_path());
    std::expected<void, std::string> result;
    for (const auto& folder : folders) {
        std::error_code ignored;
        if (!fs::is_directory(folder, ignored)) continue;
        if (auto synced = sync_to_disk(folder); !synced && result) result = synced;
    }
    return result;
}

// The folders a recovery works in, all held open: the installed folder, the working folder, and its
// files/ and replaced/, which must be real folders of the working folder. Every name the journal gives
// is reached beneath them without following a link, so that no link put in the installed folder or
// in the working folder leads a recovery outside them.
struct HeldReplacement {
    UniqueFd installed;
    UniqueFd working;
    UniqueFd staged;
    UniqueFd kept;
    fs::path shown;  // the working folder's path, for messages
};

std::expected<HeldReplacement, std::string> hold_replacement(int working, int installed, const fs::path& shown) {
    HeldReplacement held;
    held.shown = shown;
    held.installed = UniqueFd(::fcntl(installed, F_DUPFD_CLOEXEC, 0));
    held.working = UniqueFd(::fcntl(working, F_DUPFD_CLOEXEC, 0));
    if (!held.installed.valid() || !held.working.valid()) return std::unexpected("Cannot read " + shown.string() + ": " + system_message(errno));
    for (auto [fd, name] : {std::pair{&held.staged, "files"}, std::pair{&held.kept, "replaced"}}) {
        auto opened = open_folder_beneath(held.working.get(), name, false);
        if (!opened) {
            return std::unexpected((shown / name).string() + " is not a folder of the update's working folder: " +
                                   beneath_reason(opened.error()));
        }
        *fd = std::move(*opened);
    }
    return held;
}

// After the journal is gone the working folder holds nothing that is needed.
std::expected<void, std::string> close_journal(const HeldReplacement& held) {
    if (::unlinkat(held.working.get(), kJournalName, 0) != 0 && errno != ENOENT) {
        return std::unexpected("Cannot remove " + (held.shown / kJournalName).string() + ": " + system_message(errno));
    }
    if (::fsync(held.working.get()) != 0) return std::unexpected("Cannot flush " + held.shown.string() + ": " + system_message(errno));
    return {};
}

// Puts the kept copy of `relative` back over the installed one: whether it is back (or was already).
bool put_back(const HeldReplacement& held, const fs::path& relative) {
    // A kept copy exists until it is back in place; where the move had only linked it, the two names
    // are one file and the rename changes nothing.
    const auto kept_exists = exists_beneath(held.kept.get(), relative.native());
    if (!kept_exists) return false;
    if (!*kept_exists) return true;
    auto from = open_parent_beneath(held.kept.get(), relative.native(), false);
    auto to = open_parent_beneath(held.installed.get(), relative.native(), false);
    return from && to && ::renameat(from->folder.get(), from->name.c_str(), to->folder.get(), to->name.c_str()) == 0;
}

// Removes the installed `relative`, new in the update, unless its move never came: whether it is gone.
bool remove_added(const HeldReplacement& held, const fs::path& relative) {
    const auto staged = exists_beneath(held.staged.get(), relative.native());
    if (!staged) return false;
    if (*staged) return true;  // still waiting in the working folder: nothing was moved in
    auto target = open_parent_beneath(held.installed.get(), relative.native(), false);
    if (!target) return target.error() == ENOENT;
    return ::unlinkat(target->folder.get(), target->name.c_str(), 0) == 0 || errno == ENOENT;
}

// Puts every old file back and removes the files and folders that are new, newest first; gives the
// files that could not be put back. Every step can be repeated. The undo leaves the new file whose move
// failed or never came in the working folder, so a rerun after a crash undoes again, never completes.
// Closes the journal when nothing is left over.
std::expected<std::vector<fs::path>, std::string> undo_moves(const HeldReplacement& held, const fs::path& installed,
                                                            const ReplacementJournal& journal) {
    std::vector<fs::path> stuck;
    for (auto file = journal.files.rbegin(); file != journal.files.rend(); ++file) {
        pause_point("update-undo");  // the n-th: n - 1 files undone, newest first
        const bool undone = file->replaces_installed ? put_back(held, file->relative) : remove_added(held, file->relative);
        if (!undone) stuck.push_back(file->relative);
    }
    for (auto made = journal.made_folders.rbegin(); made != journal.made_folders.rend(); ++made) {
        if (auto parent = open_parent_beneath(held.installed.get(), made->native(), false)) {
            ::unlinkat(parent->folder.get(), parent->name.c_str(), AT_REMOVEDIR);
        }
    }
    (void)sync_moved_folders(installed, journal);
    if (stuck.empty()) {
        if (auto closed = close_journal(held); !closed) return std::unexpected(closed.error());
    }
    return stuck;
}

std::string joined(const std::vector<fs::path>& files) {
    std::string names;
    for (const auto& file : files) names += (names.empty() ? "" : ", ") + file.string();
    return names;
}

// Makes the folders that the kept copies go into.
std::expected<void, std::string> prepare_kept_folders(const ReplacementFolder& folder, const ReplacementJournal& journal) {
    std::error_code error;
    fs::create_directory(folder.kept(), error);
    if (error) return std::unexpected("Cannot prepare the update: " + error.message());
    for (const auto& file : journal.files) {
        if (!file.replaces_installed) continue;
        fs::create_directories((folder.kept() / file.relative).parent_path(), error);
        if (error) return std::unexpected("Cannot keep the installed " + file.relative.string() + ": " + error.message());
    }
    return {};
}

// Gives every installed file that the moves replace a second name under the kept folder, and flushes
// those folders to the disk: from then on each old copy survives a power cut, whatever the moves that
// follow reach. Gives, for each file, whether it has its second name; where links are not possible the
// installed file is moved aside at its turn instead.
std::expected<std::vector<bool>, std::string> keep_installed_files(const ReplacementFolder& folder,
                                                                   const fs::path& installed,
                                                                   const ReplacementJournal& journal) {
    std::vector<bool> linked;
    for (const auto& file : journal.files) {
        linked.push_back(file.replaces_installed &&
                         ::link((installed / file.relative).c_str(), (folder.kept() / file.relative).c_str()) == 0);
    }
    if (auto synced = sync_folders_under(folder.kept()); !synced) return std::unexpected(synced.error());
    return linked;
}

// Moves one file over the installed one in one rename; an installed file without a second name is
// moved aside just before.
std::expected<void, std::string> move_file(const ReplacementFolder& folder, const fs::path& installed,
                                           const ReplacementJournal::File& file, bool linked) {
    const auto target = installed / file.relative;
    if (file.replaces_installed && !linked &&
        ::rename(target.c_str(), (folder.kept() / file.relative).c_str()) != 0) {
        return std::unexpected("Cannot keep the installed " + file.relative.string() + ": " + system_message(errno));
    }
    if (::rename((folder.staged() / file.relative).c_str(), target.c_str()) != 0) {
        return std::unexpected("Cannot install " + file.relative.string() + ": " + system_message(errno));
    }
    return {};
}

std::expected<void, std::string> make_folders(const fs::path& installed, const ReplacementJournal& journal) {
    for (const auto& made : journal.made_folders) {
        std::error_code error;
        if (!fs::create_directory(installed / made, error)) {
            return std::unexpected("Cannot install into " + made.string() + ": " +
                                   (error ? error.message() : (installed / made).string() + " is not a folder"));
        }
    }
    return {};
}

}  // namespace

std::expected<void, std::string> sync_to_disk(const fs::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::unexpected("Cannot flush " + path.string() + ": " + system_message(errno));
    const bool synced = ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    if (!synced) return std::unexpected("Cannot flush " + path.string() + ": " + system_message(error));
    return {};
}

std::expected<void, std::string> sync_folders_under(const fs::path& root) {
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(root, error); !error && entry != fs::recursive_directory_iterator();
         entry.increment(error)) {
        std::error_code ignored;
        if (entry->is_symlink(ignored) || !entry->is_directory(ignored)) continue;
        if (auto synced = sync_to_disk(entry->path()); !synced) return synced;
    }
    if (error) return std::unexpected("Cannot flush " + root.string() + ": " + error.message());
    if (auto synced = sync_to_disk(root); !synced) return synced;
    return sync_to_disk(root.parent_path());
}

std::expected<void, ReplacementFailure> replace_files(const ReplacementFolder& folder, const fs::path& installed,
                                                      const std::vector<fs::path>& order) {
    const auto journal = plan_moves(installed, order);
    if (auto prepared = prepare_kept_folders(folder, journal); !prepared) {
        return std::unexpected(ReplacementFailure{prepared.error() + "; nothing was changed"});
    }
    if (auto written = write_replacement_journal(folder.journal(), journal); !written) {
        return std::unexpected(ReplacementFailure{written.error() + "; nothing was changed"});
    }
    auto moved = make_folders(installed, journal);
    std::vector<bool> linked;
    if (moved) {
        auto kept = keep_installed_files(folder, installed, journal);
        if (kept) linked = std::move(*kept);
        else moved = std::unexpected(kept.error());
    }
    for (std::size_t i = 0; moved && i < journal.files.size(); ++i) {
        pause_point("update-move");  // the n-th: n - 1 new files in place
        moved = move_file(folder, installed, journal.files[i], linked[i]);
    }
    if (!moved) {
        const UniqueFd working(::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const UniqueFd installed_fd(::open(installed.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        auto held = hold_replacement(working.get(), installed_fd.get(), folder.path);
        const auto stuck = held ? undo_moves(*held, installed, journal) : std::unexpected(held.error());
        if (!stuck) return std::unexpected(ReplacementFailure{moved.error() + "; " + stuck.error(), true});
        if (stuck->empty()) return std::unexpected(ReplacementFailure{moved.error() + "; nothing was changed"});
        return std::unexpected(
            ReplacementFailure{moved.error() + "; these files could not be put back: " + joined(*stuck), true});
    }
    auto synced = sync_moved_folders(installed, journal);
    // Every new file is in place: the installation is complete whether or not its folders could be flushed.
    if (::unlink(folder.journal().c_str()) != 0 && errno != ENOENT && synced) {
        synced = std::unexpected("Cannot remove " + folder.journal().string() + ": " + system_message(errno));
    }
    if (auto flushed = sync_to_disk(folder.path); !flushed && synced) synced = std::move(flushed);
    if (!synced) return std::unexpected(ReplacementFailure{synced.error()});
    return {};
}

std::expected<Recovery, std::string> recover_replacement(int working, int installed, const fs::path& working_path,
                                                         const fs::path& installed_path) {
    const auto journal_exists = exists_beneath(working, kJournalName);
    if (!journal_exists) return std::unexpected("Cannot read " + working_path.string() + ": " + beneath_reason(journal_exists.error()));
    if (!*journal_exists) return Recovery::NothingBegun;
    const auto journal = read_replacement_journal(working, working_path / kJournalName);
    if (!journal) return std::unexpected(journal.error());
    auto held = hold_replacement(working, installed, working_path);
    if (!held) return std::unexpected(held.error());
    bool all_placed = true;
    for (const auto& file : journal->files) {
        const auto staged = exists_beneath(held->staged.get(), file.relative.native());
        if (!staged) return std::unexpected("Cannot read " + (working_path / "files" / file.relative).string() + ": " + beneath_reason(staged.error()));
        all_placed = all_placed && !*staged;
    }
    if (all_placed) {
        (void)sync_moved_folders(installed_path, *journal);
        if (auto closed = close_journal(*held); !closed) return std::unexpected(closed.error());
        return Recovery::Completed;
    }
    const auto stuck = undo_moves(*held, installed_path, *journal);
    if (!stuck) return std::unexpected(stuck.error());
    if (!stuck->empty()) return std::unexpected("these files could not be put back: " + joined(*stuck));
    return Recovery::Undone;
}

}  // namespace quillory::app
