/*
 * Moves staged files over an installed folder one rename at a time and keeps enough records to
 * take the moves back. replace_files calls move for each path; a move adds a Step before it
 * touches a file, and the step's two flags say how far it got. On the first failure undo walks the
 * steps backwards and then removes the folders that were made. Folders are flushed last on both
 * paths, since undo changes names too. The staged, installed and backup folders must share a file
 * system, because files travel by link and rename and are never copied.
 */
#include "app/file_replacement.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace quillory::app {
namespace {

namespace fs = std::filesystem;

std::string system_message(int error) { return std::strerror(error); }

// One file of the replacement, as far as it got.
struct Step {
    fs::path relative;
    bool kept_old = false;  // the installed file is under the backup folder
    bool placed = false;    // the new file is at the installed path
};

class Replacement {
public:
    Replacement(const fs::path& staged, const fs::path& installed, const fs::path& backup)
        : staged_(staged), installed_(installed), backup_(backup) {}

    std::expected<void, std::string> move(const fs::path& relative) {
        const auto target = installed_ / relative;
        if (auto made = make_folders(target.parent_path()); !made) {
            return std::unexpected("Cannot install " + relative.string() + ": " + made.error());
        }
        touched_folders_.insert(target.parent_path());
        // Recorded before any file is touched, so that undo also sees a move that stops halfway;
        // while both flags are false it has nothing to do for it.
        auto& step = steps_.emplace_back(Step{relative});
        std::error_code error;
        // The status of the link itself is read, so an installed symbolic link counts as present
        // and is kept even when its target is gone.
        if (fs::exists(fs::symlink_status(target, error))) {
            const auto kept = backup_ / relative;
            fs::create_directories(kept.parent_path(), error);
            if (error) return std::unexpected("Cannot keep the installed " + relative.string() + ": " + error.message());
            // A second name keeps the installed file in place until the new one replaces it in one
            // rename; where links are not possible it is moved aside for that moment.
            if (::link(target.c_str(), kept.c_str()) != 0 && ::rename(target.c_str(), kept.c_str()) != 0) {
                return std::unexpected("Cannot keep the installed " + relative.string() + ": " + system_message(errno));
            }
            step.kept_old = true;
        }
        if (::rename((staged_ / relative).c_str(), target.c_str()) != 0) {
            return std::unexpected("Cannot install " + relative.string() + ": " + system_message(errno));
        }
        step.placed = true;
        return {};
    }

    // Undoes every step, newest first; gives the files that could not be put back.
    std::vector<fs::path> undo() {
        std::vector<fs::path> stuck;
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
            const auto target = installed_ / step->relative;
            // A kept file goes back over whatever is at the target. If the backup is only a second
            // link and the new file never arrived, both names are one file, and rename then
            // succeeds without doing anything. Without a kept file, a placed one is deleted, and a
            // step that did neither counts as restored.
            const bool restored = step->kept_old ? ::rename((backup_ / step->relative).c_str(), target.c_str()) == 0
                                                 : !step->placed || ::unlink(target.c_str()) == 0;
            if (!restored) stuck.push_back(step->relative);
        }
        // Parents were recorded before their inner folders, so going backwards removes the inner
        // ones first; rmdir leaves a folder that still holds something.
        for (auto folder = made_folders_.rbegin(); folder != made_folders_.rend(); ++folder) {
            ::rmdir(folder->c_str());
            touched_folders_.insert(folder->parent_path());
        }
        return stuck;
    }

    // Flushes every folder whose names changed; gives the first failure.
    std::expected<void, std::string> sync_folders() const {
        std::expected<void, std::string> result;
        for (const auto& folder : touched_folders_) {
            // Folders that undo removed are still in the set and have nothing left to flush.
            if (!fs::exists(folder)) continue;
            if (auto synced = sync_to_disk(folder); !synced && result) result = synced;
        }
        return result;
    }

private:
    // Creates the missing folders of `folder` from the outside in, remembering each for `undo`.
    std::expected<void, std::string> make_folders(const fs::path& folder) {
        std::error_code error;
        if (fs::is_directory(folder, error)) return {};
        // The climb stops at the installed folder: a missing one is created, but its own parent
        // must already exist.
        if (folder != installed_ && folder.has_parent_path()) {
            if (auto parent = make_folders(folder.parent_path()); !parent) return parent;
        }
        if (!fs::create_directory(folder, error)) {
            return std::unexpected(error ? error.message() : folder.string() + " is not a folder");
        }
        made_folders_.push_back(folder);
        touched_folders_.insert(folder.parent_path());
        return {};
    }

    fs::path staged_;
    fs::path installed_;
    fs::path backup_;
    std::vector<Step> steps_;
    std::vector<fs::path> made_folders_;
    std::set<fs::path> touched_folders_;
};

}  // namespace

std::expected<void, std::string> sync_to_disk(const fs::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::unexpected("Cannot flush " + path.string() + ": " + system_message(errno));
    const bool synced = ::fsync(descriptor) == 0;
    // close may change errno, so the reason of a failed fsync is saved first.
    const int error = errno;
    ::close(descriptor);
    if (!synced) return std::unexpected("Cannot flush " + path.string() + ": " + system_message(error));
    return {};
}

std::expected<void, ReplacementFailure> replace_files(const fs::path& staged, const fs::path& installed,
                                                      const std::vector<fs::path>& order, const fs::path& backup) {
    Replacement replacement(staged, installed, backup);
    for (const auto& relative : order) {
        auto moved = replacement.move(relative);
        if (moved) continue;
        const auto stuck = replacement.undo();
        (void)replacement.sync_folders();
        if (stuck.empty()) return std::unexpected(ReplacementFailure{moved.error() + "; nothing was changed", false});
        std::string names;
        for (const auto& file : stuck) names += (names.empty() ? "" : ", ") + file.string();
        return std::unexpected(ReplacementFailure{
            moved.error() + "; these files could not be put back: " + names, true});
    }
    // Every new file is in place by now, so a failed flush is reported without undoing anything.
    if (auto synced = replacement.sync_folders(); !synced) return std::unexpected(ReplacementFailure{synced.error(), false});
    return {};
}

}  // namespace quillory::app
