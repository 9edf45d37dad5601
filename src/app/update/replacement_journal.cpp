/*
 * Stores a planned set of file moves as bytes on disk and rebuilds it after a restart. Writing
 * builds the whole text in memory, flushes it under a second name and then renames it. Reading
 * loads the file whole and walks its records in order; one fault refuses the entire journal, so a
 * caller never acts on part of one.
 */
#include "app/update/replacement_journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/update/file_replacement.hpp"

namespace quillory::app {
namespace {

namespace fs = std::filesystem;

// A header line, then one record per entry, each a kind letter and a path ended by a NUL byte (the one
// byte that no path holds), then the end record: a journal cut short by a damaged disk reads as damaged.
constexpr std::string_view kHeader = "quillory replacement journal 1\n";
// These letters are part of the disk format: if one changes, a journal already on a disk no longer
// reads as it was written.
constexpr char kReplacesInstalled = 'R';
constexpr char kAdded = 'A';
constexpr char kMadeFolder = 'D';
constexpr char kEnd = 'E';

std::string system_message(int error) { return std::strerror(error); }

// A replaced bin/app and a new folder share give the header, then "Rbin/app", "Dshare" and "E",
// each ended by a NUL. Files keep the order of the moves because the reader appends them as they
// come.
std::string journal_text(const ReplacementJournal& journal) {
    std::string text(kHeader);
    const auto add = [&](char kind, const fs::path& path) {
        text += kind;
        text += path.native();
        text += '\0';
    };
    for (const auto& file : journal.files) add(file.replaces_installed ? kReplacesInstalled : kAdded, file.relative);
    for (const auto& folder : journal.made_folders) add(kMadeFolder, folder);
    text += kEnd;
    text += '\0';
    return text;
}

std::expected<void, std::string> write_flushed(const fs::path& file, const std::string& text) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return std::unexpected("Cannot write " + file.string() + ": " + system_message(errno));
    std::expected<void, std::string> result;
    // One write may take only part of the text, so the loop goes on from the bytes already
    // written; a failure sets `result`, which ends it.
    for (std::size_t done = 0; done < text.size() && result;) {
        const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) result = std::unexpected("Cannot write " + file.string() + ": " + system_message(errno));
        else done += static_cast<std::size_t>(count);
    }
    if (result && ::fsync(descriptor) != 0) {
        result = std::unexpected("Cannot write " + file.string() + ": " + system_message(errno));
    }
    // The descriptor is closed on every path, but its error counts only when nothing failed
    // before, so the first cause is the one reported.
    if (::close(descriptor) != 0 && result) {
        result = std::unexpected("Cannot write " + file.string() + ": " + system_message(errno));
    }
    return result;
}

}  // namespace

std::expected<void, std::string> write_replacement_journal(const fs::path& file, const ReplacementJournal& journal) {
    auto unfinished = file;
    unfinished += ".new";
    if (auto written = write_flushed(unfinished, journal_text(journal)); !written) return written;
    if (::rename(unfinished.c_str(), file.c_str()) != 0) {
        return std::unexpected("Cannot write " + file.string() + ": " + system_message(errno));
    }
    // The new name is an entry of the folder, so flushing the file's own bytes does not yet make
    // the rename last.
    return sync_to_disk(file.parent_path());
}

std::expected<ReplacementJournal, std::string> read_replacement_journal(const fs::path& file) {
    return read_replacement_journal(AT_FDCWD, file);
}

std::expected<ReplacementJournal, std::string> read_replacement_journal(int folder, const fs::path& file) {
    // Within a held folder only its own name counts, and the journal is never a link.
    const fs::path name = folder == AT_FDCWD ? file : file.filename();
    const int descriptor = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return std::unexpected("Cannot read " + file.string());
    std::string text;
    char block[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            ::close(descriptor);
            if (count < 0) return std::unexpected("Cannot read " + file.string());
            break;
        }
        text.append(block, static_cast<std::size_t>(count));
    }
    const auto damaged = [&] { return std::unexpected(file.string() + " is not a readable journal of an update"); };
    if (!text.starts_with(kHeader)) return damaged();
    ReplacementJournal journal;
    std::size_t at = kHeader.size();
    while (at < text.size()) {
        const auto end = text.find('\0', at);
        // No NUL means the last record was cut off; a NUL at the very start means a record without
        // even a kind letter.
        if (end == std::string::npos || end == at) return damaged();
        const char kind = text[at];
        const fs::path path(text.substr(at + 1, end - at - 1));
        at = end + 1;
        if (kind == kEnd) {
            // The end record carries no path and must be the last bytes of the file, so anything
            // after it makes the journal damaged.
            if (at != text.size() || !path.empty()) return damaged();
            return journal;
        }
        // Every path stays inside the installed folder.
        if (path.empty() || path.is_absolute()) return damaged();
        // Whole parts are compared: "lib/../x" is refused, while a name such as "a..b" passes.
        for (const auto& part : path) {
            if (part == "..") return damaged();
        }
        if (kind == kReplacesInstalled || kind == kAdded) {
            journal.files.push_back({path, kind == kReplacesInstalled});
        } else if (kind == kMadeFolder) {
            journal.made_folders.push_back(path);
        } else {
            return damaged();
        }
    }
    // Reached when the records stop without an end record, as in a file cut exactly between two
    // records, where each record alone looks whole.
    return damaged();
}

}  // namespace quillory::app
