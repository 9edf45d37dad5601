// The export files the interface is putting together, by number: it opens one, appends the pieces of
// an image or a document to it as they are made (Base64 text, or the whole of another export file),
// saves it under the name the user chose, and discards it. Their bytes together stay within
// ExportFileLimits, checked before each append.
//
// Safe to call from several threads: a file's calls take turns; the order of calls on one file is the
// caller's to keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/export_file/export_file.hpp"
#include "app/export_file/export_file_limits.hpp"

namespace quillory::app {

class ExportFiles {
public:
    static constexpr std::size_t kMaxOpen = 16;

    enum class AppendForm { bytes, base64 };

    // Files are made in `folder` (the system's temporary folder).
    explicit ExportFiles(std::filesystem::path folder,
                         ExportFile::Naming naming = ExportFile::Naming::unnamed_where_possible,
                         ExportFileLimits limits = {});

    // The new file's number, never given before in this run (by any set of files); "Too many export
    // files are open" beyond kMaxOpen.
    std::expected<std::int64_t, std::string> open();
    // Each append answers the file's new size. One that would take the files past the limits is
    // refused before anything is written.
    std::expected<std::uint64_t, std::string> append_base64(std::int64_t id, std::string_view text);
    std::expected<std::uint64_t, std::string> append_file(std::int64_t id, std::int64_t from, AppendForm form);
    // Puts a copy of the file's bytes at `target`, which appears only once whole and on disk and replaces
    // what was there. The file stays open.
    std::expected<void, std::string> save(std::int64_t id, const std::filesystem::path& target);
    std::expected<void, std::string> discard(std::int64_t id);
    // Discards every file (the page that knew their numbers is gone). A call at work on one finishes
    // on it; later calls on any of them answer "No export file <id>".
    void discard_all();

    std::size_t open_count() const;
    // The bytes of every open file together.
    std::uint64_t total_bytes() const;

private:
    struct Held {
        std::mutex turn;
        std::unique_ptr<ExportFile> file;
        // Guarded by mutex_: the bytes counted in total_ for this file, appends at work included,
        // and whether it is still among files_.
        std::uint64_t counted = 0;
        bool open = true;
    };

    // "No export file <id>" when there is none.
    std::expected<std::shared_ptr<Held>, std::string> find(std::int64_t id) const;
    // Counts `growth` bytes more for `held` before they are written, or the message that refuses them.
    std::expected<void, std::string> reserve(Held& held, std::uint64_t growth);
    // Once the append has ended: `written` of the `reserved` bytes were added.
    void settle(Held& held, std::uint64_t reserved, std::uint64_t written);

    const std::filesystem::path folder_;
    const ExportFile::Naming naming_;
    const ExportFileLimits limits_;
    mutable std::mutex mutex_;  // guards files_, total_, in_flight_ and each Held's counts
    // Shared with the calls at work on them, so that a discard never closes a file while it is read.
    std::map<std::int64_t, std::shared_ptr<Held>> files_;
    std::uint64_t total_ = 0;
    // Bytes reserved by appends at work, not yet taken from the file system's free space.
    std::uint64_t in_flight_ = 0;
};

}  // namespace quillory::app
