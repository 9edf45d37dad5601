#include "app/export_file/export_files.hpp"

#include <atomic>
#include <system_error>
#include <utility>

#include "app/package/atomic_file_replacement.hpp"
#include "app/testing/pause_point.hpp"

namespace quillory::app {

namespace fs = std::filesystem;

namespace {

// Numbers are given once in the whole run, whichever set of files takes them, so that a late call of
// a page that is gone cannot reach a file of the page after it.
std::atomic<std::int64_t> next_id{1};

std::string save_failure(const fs::path& target, int error) {
    return "failed to write " + target.string() + ": " + std::generic_category().message(error);
}

// The bytes an append of padded Base64 text adds (at most, when the text is not Base64), and those
// of the Base64 text of `bytes` bytes.
std::uint64_t decoded_bytes(std::string_view text) {
    std::uint64_t padding = 0;
    if (text.size() % 4 == 0) padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    return text.size() / 4 * 3 - padding;
}
std::uint64_t encoded_bytes(std::uint64_t bytes) { return (bytes + 2) / 3 * 4; }

}  // namespace

ExportFiles::ExportFiles(fs::path folder, ExportFile::Naming naming, ExportFileLimits limits)
    : folder_(std::move(folder)), naming_(naming), limits_(std::move(limits)) {}

std::expected<std::int64_t, std::string> ExportFiles::open() {
    std::lock_guard lock(mutex_);
    if (files_.size() >= kMaxOpen) return std::unexpected("Too many export files are open");
    auto file = ExportFile::create(folder_, naming_);
    if (!file) return std::unexpected(std::move(file.error()));
    auto held = std::make_shared<Held>();
    held->file = std::move(*file);
    const std::int64_t id = next_id.fetch_add(1);
    files_.emplace(id, std::move(held));
    return id;
}

std::expected<std::shared_ptr<ExportFiles::Held>, std::string> ExportFiles::find(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(id);
    if (found == files_.end()) return std::unexpected("No export file " + std::to_string(id));
    return found->second;
}

std::expected<void, std::string> ExportFiles::reserve(Held& held, std::uint64_t growth) {
    if (growth == 0) return {};
    std::lock_guard lock(mutex_);
    if (growth > limits_.total_bytes - total_) {
        return std::unexpected("The export is too large: its files may hold at most " +
                               std::to_string(limits_.total_bytes) + " bytes in all");
    }
    const auto free = limits_.free_bytes ? limits_.free_bytes(folder_) : available_bytes(folder_);
    if (!free) {
        return std::unexpected("failed to measure the free space in " + folder_.string() + ": " +
                               std::generic_category().message(free.error()));
    }
    // What appends at work reserved is not yet taken from the free space they see.
    if (*free < limits_.free_reserve || *free - limits_.free_reserve < in_flight_ + growth) {
        return std::unexpected("Not enough free space in " + folder_.string() + " for the export: " +
                               std::to_string(limits_.free_reserve) + " bytes there must stay free");
    }
    total_ += growth;
    in_flight_ += growth;
    held.counted += growth;
    return {};
}

void ExportFiles::settle(Held& held, std::uint64_t reserved, std::uint64_t written) {
    if (reserved == 0) return;
    std::lock_guard lock(mutex_);
    in_flight_ -= reserved;
    // A discard meanwhile took the whole count, this append's included.
    if (!held.open) return;
    total_ -= reserved - written;
    held.counted -= reserved - written;
}

std::expected<std::uint64_t, std::string> ExportFiles::append_base64(std::int64_t id, std::string_view text) {
    auto held = find(id);
    if (!held) return std::unexpected(std::move(held.error()));
    std::lock_guard turn((*held)->turn);
    auto& file = *(*held)->file;
    const std::uint64_t before = file.size();
    const std::uint64_t growth = decoded_bytes(text);
    if (auto room = reserve(**held, growth); !room) return std::unexpected(std::move(room.error()));
    auto appended = file.append_base64_decoded(text);
    settle(**held, growth, file.size() - before);
    if (!appended) return std::unexpected(std::move(appended.error()));
    return file.size();
}

std::expected<std::uint64_t, std::string> ExportFiles::append_file(std::int64_t id, std::int64_t from, AppendForm form) {
    auto target = find(id);
    if (!target) return std::unexpected(std::move(target.error()));
    auto source = find(from);
    if (!source) return std::unexpected(std::move(source.error()));
    if (id == from) return std::unexpected("An export file cannot be appended to itself");
    // Both files take their turn together; scoped_lock orders the two so that a copy each way cannot
    // wait on the other.
    std::scoped_lock turns((*target)->turn, (*source)->turn);
    auto& file = *(*target)->file;
    const auto& other = *(*source)->file;
    const std::uint64_t before = file.size();
    const std::uint64_t growth = form == AppendForm::base64 ? encoded_bytes(other.size()) : other.size();
    if (auto room = reserve(**target, growth); !room) return std::unexpected(std::move(room.error()));
    auto appended = form == AppendForm::base64 ? file.append_base64_of(other) : file.append_contents_of(other);
    settle(**target, growth, file.size() - before);
    if (!appended) return std::unexpected(std::move(appended.error()));
    return file.size();
}

std::expected<void, std::string> ExportFiles::save(std::int64_t id, const fs::path& target) {
    if (target.native().find('\0') != std::string::npos || !target.has_filename()) {
        return std::unexpected("failed to write " + target.string() + ": not a file path");
    }
    auto held = find(id);
    if (!held) return std::unexpected(std::move(held.error()));
    std::lock_guard turn((*held)->turn);
    AtomicFileReplacement replacement(target);
    if (replacement.error() != 0) return std::unexpected(save_failure(target, replacement.error()));
    if (const int error = (*held)->file->copy_into(replacement.fd()); error != 0) {
        return std::unexpected(save_failure(target, error));
    }
    pause_point("export-save");  // the copy is whole but has no name yet
    if (const int error = replacement.replace_target(); error != 0) return std::unexpected(save_failure(target, error));
    return {};
}

std::expected<void, std::string> ExportFiles::discard(std::int64_t id) {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(id);
    if (found == files_.end()) return std::unexpected("No export file " + std::to_string(id));
    total_ -= found->second->counted;
    found->second->open = false;
    files_.erase(found);
    return {};
}

void ExportFiles::discard_all() {
    std::lock_guard lock(mutex_);
    for (auto& [id, held] : files_) held->open = false;
    files_.clear();
    // What appends at work still reserve is settled by them against files no longer counted.
    total_ = 0;
}

std::size_t ExportFiles::open_count() const {
    std::lock_guard lock(mutex_);
    return files_.size();
}

std::uint64_t ExportFiles::total_bytes() const {
    std::lock_guard lock(mutex_);
    return total_;
}

}  // namespace quillory::app
