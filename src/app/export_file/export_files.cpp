#include "app/export_file/export_files.hpp"

#include <system_error>
#include <utility>

#include "app/package/atomic_file_replacement.hpp"
#include "app/testing/pause_point.hpp"

namespace quillory::app {

namespace fs = std::filesystem;

namespace {

std::string save_failure(const fs::path& target, int error) {
    return "failed to write " + target.string() + ": " + std::generic_category().message(error);
}

}  // namespace

ExportFiles::ExportFiles(fs::path folder, ExportFile::Naming naming) : folder_(std::move(folder)), naming_(naming) {}

std::expected<std::int64_t, std::string> ExportFiles::open() {
    std::lock_guard lock(mutex_);
    if (files_.size() >= kMaxOpen) return std::unexpected("Too many export files are open");
    auto file = ExportFile::create(folder_, naming_);
    if (!file) return std::unexpected(std::move(file.error()));
    auto held = std::make_shared<Held>();
    held->file = std::move(*file);
    const std::int64_t id = next_id_++;
    files_.emplace(id, std::move(held));
    return id;
}

std::expected<std::shared_ptr<ExportFiles::Held>, std::string> ExportFiles::find(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(id);
    if (found == files_.end()) return std::unexpected("No export file " + std::to_string(id));
    return found->second;
}

std::expected<std::uint64_t, std::string> ExportFiles::append_base64(std::int64_t id, std::string_view text) {
    auto held = find(id);
    if (!held) return std::unexpected(std::move(held.error()));
    std::lock_guard turn((*held)->turn);
    auto& file = *(*held)->file;
    if (auto appended = file.append_base64_decoded(text); !appended) return std::unexpected(std::move(appended.error()));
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
    auto appended = form == AppendForm::base64 ? file.append_base64_of(other) : file.append_contents_of(other);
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
    if (files_.erase(id) == 0) return std::unexpected("No export file " + std::to_string(id));
    return {};
}

std::size_t ExportFiles::open_count() const {
    std::lock_guard lock(mutex_);
    return files_.size();
}

}  // namespace quillory::app
