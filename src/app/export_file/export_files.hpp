// The export files the interface is putting together, by number: it opens one, appends the pieces of
// an image or a document to it as they are made (Base64 text, or the whole of another export file),
// saves it under the name the user chose, and discards it.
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

namespace quillory::app {

class ExportFiles {
public:
    static constexpr std::size_t kMaxOpen = 16;

    enum class AppendForm { bytes, base64 };

    // Files are made in `folder` (the system's temporary folder).
    explicit ExportFiles(std::filesystem::path folder,
                         ExportFile::Naming naming = ExportFile::Naming::unnamed_where_possible);

    // The new file's number; "Too many export files are open" beyond kMaxOpen.
    std::expected<std::int64_t, std::string> open();
    // Each append answers the file's new size.
    std::expected<std::uint64_t, std::string> append_base64(std::int64_t id, std::string_view text);
    std::expected<std::uint64_t, std::string> append_file(std::int64_t id, std::int64_t from, AppendForm form);
    // Puts a copy of the file's bytes at `target`, which appears only once whole and on disk and replaces
    // what was there. The file stays open.
    std::expected<void, std::string> save(std::int64_t id, const std::filesystem::path& target);
    std::expected<void, std::string> discard(std::int64_t id);

    std::size_t open_count() const;

private:
    struct Held {
        std::mutex turn;
        std::unique_ptr<ExportFile> file;
    };

    // "No export file <id>" when there is none.
    std::expected<std::shared_ptr<Held>, std::string> find(std::int64_t id) const;

    const std::filesystem::path folder_;
    const ExportFile::Naming naming_;
    mutable std::mutex mutex_;  // guards files_ and next_id_
    // Shared with the calls at work on them, so that a discard never closes a file while it is read.
    std::map<std::int64_t, std::shared_ptr<Held>> files_;
    std::int64_t next_id_ = 1;
};

}  // namespace quillory::app
