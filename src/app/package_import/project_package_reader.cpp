#include "app/package_import/project_package_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_set>
#include <span>
#include <system_error>
#include <thread>

#include "app/package_import/base64_stream.hpp"
#include "app/package_import/import_working_folder.hpp"
#include "app/package_import/package_paths.hpp"
#include "app/package_import/package_scanner.hpp"
#include "app/package_import/parallel_base64_files.hpp"
#include "app/owned_files/paths_beneath.hpp"
#include "app/owned_files/program_leftovers.hpp"
#include "app/testing/pause_point.hpp"

namespace quillory::app {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::unexpected<std::string> invalid() { return std::unexpected(std::string(kInvalidPackage)); }

// Reads the whole package once in blocks through `scanner`; the read counts as pass `pass` (0 or 1)
// of two. An empty message: the text cannot be a package, or the sink refused.
std::expected<void, std::string> scan_package(OpenedPackage& file, PackageScanner& scanner, int pass,
                                              const PackageProgress& progress) {
    const std::uint64_t size = std::max<std::uint64_t>(file.size(), 1);
    auto read = file.read_all([&](std::string_view block, std::uint64_t done) {
        if (!scanner.feed(block)) return false;
        if (progress) progress(static_cast<std::size_t>(std::min(done, size) + pass * size), static_cast<std::size_t>(2 * size));
        return true;
    });
    if (!read) return read;
    if (!scanner.finish()) return std::unexpected(std::string());
    return {};
}

// The first pass's sink: whether each Base64 text is strict.
class CheckingSink final : public ContentSink {
public:
    bool begin(std::size_t) override {
        decoder_.reset();
        valid_ = true;
        return true;
    }
    bool piece(std::string_view base64) override {
        valid_ = valid_ && decoder_.feed(base64, discard_);
        return true;
    }
    bool end() override {
        strict_.push_back(valid_ && decoder_.finish(discard_));
        return true;
    }
    const std::vector<bool>& strict() const { return strict_; }

private:
    Base64Stream decoder_;
    const Base64Stream::Sink discard_;  // empty: the texts are only checked
    std::vector<bool> strict_;
    bool valid_ = true;
};

std::string joined(const fs::path& folder, std::string_view relative) {
    std::string path = folder.string();
    path += '/';
    path += relative;
    return path;
}

bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::unexpected<std::string> write_failure(const fs::path& folder, std::string_view relative, int error) {
    return std::unexpected("failed to write " + joined(folder, relative) + ": " + beneath_reason(error));
}

// Makes the file of `entry` beneath the held folder `folder_fd` (shown as `folder`), with its folders.
std::expected<int, std::string> open_target(int folder_fd, const fs::path& folder, const PackageEntry& entry) {
    const std::string_view path = entry.path();
    if (const std::size_t slash = path.rfind('/'); slash != std::string_view::npos) {
        if (auto made = open_folder_beneath(folder_fd, path.substr(0, slash), true); !made) {
            return write_failure(folder, path, made.error());
        }
    }
    auto file = create_file_beneath(folder_fd, path, 0666);
    if (!file) return write_failure(folder, path, file.error());
    return file->release();
}

// Gives the written file the time its entry records, puts it on disk (before its folder takes the
// project folder's name) and closes it.
std::expected<void, std::string> close_target(int fd, const fs::path& folder, const PackageEntry& entry) {
    std::expected<void, std::string> closed;
    if (const auto modified_at = entry.modified_at()) {
        const std::int64_t ms = *modified_at;
        const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        const timespec times[2] = {{0, UTIME_NOW},
                                   {static_cast<time_t>(seconds), static_cast<long>((ms - seconds * 1000) * 1000000)}};
        if (::futimens(fd, times) != 0) {
            closed = std::unexpected("failed to set the time of " + joined(folder, entry.path()) + ": " +
                                     std::generic_category().message(errno));
        }
    }
    if (closed && ::fsync(fd) != 0) closed = write_failure(folder, entry.path(), errno);
    // A delayed write error shows only when the file is closed.
    if (::close(fd) != 0 && closed) closed = write_failure(folder, entry.path(), errno);
    return closed;
}

// The second pass's sink: each Base64 text decoded into the file of its entry, a path written once.
// The decoding and writing happen on several threads while the package is read on.
class RestoringSink final : public ContentSink {
public:
    RestoringSink(const ImportWorkingFolder& folder, const CheckedPackage& checked)
        : folder_fd_(folder.files_fd()), folder_(folder.path()), checked_(checked), files_(decoding_threads()) {}

    bool begin(std::size_t ordinal) override {
        writing_ = false;
        const PackageEntry* entry = entry_of(ordinal);
        if (entry == nullptr) return true;  // a text of an earlier files array, or a repeated key's
        if (entry->is_dir() || !written_.insert(entry->path()).second) return true;
        pause_point("import-restore-file");  // the n-th: n - 1 files handed to the writing threads
        auto opened = open_target(folder_fd_, folder_, *entry);
        if (!opened) return fail(opened.error());
        writing_ = true;
        const int fd = *opened;
        return files_.begin(fd, joined(folder_, entry->path()),
                            [fd, this, entry] { return close_target(fd, folder_, *entry); });
    }
    bool piece(std::string_view base64) override { return !writing_ || files_.feed(base64); }
    bool end() override {
        if (!writing_) return true;
        writing_ = false;
        return files_.end();
    }

    // Waits for the files still being written; then the entries whose file holds no Base64 text are
    // restored empty.
    std::expected<void, std::string> restore_the_rest() {
        if (auto failure = finish(); !failure.empty()) return std::unexpected(failure);
        for (const PackageEntry& entry : checked_.plan.entries) {
            if (entry.is_dir() || restores_no_file(entry) || !written_.insert(entry.path()).second) continue;
            auto opened = open_target(folder_fd_, folder_, entry);
            if (!opened) return std::unexpected(opened.error());
            if (auto closed = close_target(*opened, folder_, entry); !closed) return closed;
        }
        return {};
    }
    // The first failure, once the files being written were.
    std::string finish() {
        if (failure_.empty()) failure_ = files_.finish();
        return failure_;
    }

private:
    // Enough threads to decode at the speed the package is read, leaving the rest of the machine free.
    static unsigned decoding_threads() { return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u); }

    // The entry whose bytes the text `ordinal` holds. The texts come in the order of the package, and
    // the ordinals of the entries grow in that order too, so one pass along the entries finds them.
    const PackageEntry* entry_of(std::size_t ordinal) {
        const auto& entries = checked_.plan.entries;
        for (; next_ < entries.size(); ++next_) {
            const auto entry_ordinal = entries[next_].ordinal();
            if (!entry_ordinal || *entry_ordinal < ordinal) continue;
            if (*entry_ordinal > ordinal) return nullptr;
            return &entries[next_++];
        }
        return nullptr;
    }

    bool fail(std::string message) {
        if (failure_.empty()) failure_ = std::move(message);
        return false;
    }

    int folder_fd_;
    const fs::path& folder_;
    const CheckedPackage& checked_;
    std::size_t next_ = 0;  // the first entry whose text may be still to come
    std::unordered_set<std::string_view> written_;  // paths of the plan, which outlives this
    bool writing_ = false;
    std::string failure_;
    ParallelBase64Files files_;  // last: its threads end before the members they use
};

}  // namespace

std::expected<CheckedPackage, std::string> check_project_package(const fs::path& package, const PackageProgress& progress) {
    auto file = OpenedPackage::open(package);
    if (!file) return std::unexpected(file.error());
    CheckingSink sink;
    PackagePlanner planner;
    std::string records = "{";
    PackageScanner scanner(sink, &planner, &records);
    if (auto read = scan_package(**file, scanner, 0, progress); !read) {
        if (planner.over_budget()) return std::unexpected(std::string(kPackageTooLarge));
        if (read.error().empty()) return invalid();
        return std::unexpected(read.error());
    }
    if (!(*file)->unchanged()) return std::unexpected(std::string(kPackageChanged));
    const PackageShape& shape = scanner.shape();
    if (shape.project != JsonKind::Object || shape.nodes != JsonKind::Array ||
        shape.relationships != JsonKind::Array || shape.files != JsonKind::Array) {
        return invalid();
    }
    auto plan = planner.finish(sink.strict());
    if (!plan) return invalid();
    records.push_back('}');
    return CheckedPackage{std::move(records), std::move(*file), std::move(*plan)};
}

std::expected<RestoredPackage, std::string> restore_project_package(const CheckedPackage& checked,
                                                                    const fs::path& parent,
                                                                    const std::string& folder_name,
                                                                    const PackageProgress& progress) {
    if (!is_plain_name(folder_name)) return std::unexpected("Invalid folder name");
    // The project's name comes from the package: a project folder of a working folder's form would be
    // taken by a later cleanup for the program's leftover.
    if (is_program_work_name(folder_name)) return invalid();
    RestoredPackage restored;
    if (checked.plan.entries.empty()) return restored;
    if (!fits_below(parent.native(), folder_name, checked.plan.longest_path)) {
        return std::unexpected("The restored paths would be too long below " + parent.string());
    }
    if (!checked.file->unchanged()) return std::unexpected(std::string(kPackageChanged));
    // Written into a hidden working folder that becomes the project folder only once it is whole.
    auto working = ImportWorkingFolder::create(parent);
    if (!working) return std::unexpected(working.error());
    // Folder entries first, so that an entry's folder is there whatever the order of the package.
    for (const PackageEntry& entry : checked.plan.entries) {
        if (!entry.is_dir() || restores_no_file(entry)) continue;
        if (auto made = open_folder_beneath(working->files_fd(), entry.path(), true); !made) {
            return write_failure(working->path(), entry.path(), made.error());
        }
    }
    {
        RestoringSink sink(*working, checked);
        PackageScanner scanner(sink, nullptr, nullptr);
        if (auto read = scan_package(*checked.file, scanner, 1, progress); !read) {
            const std::string failure = sink.finish();
            if (!read.error().empty()) return std::unexpected(read.error());
            return std::unexpected(failure.empty() ? std::string(kInvalidPackage) : failure);
        }
        if (auto rest = sink.restore_the_rest(); !rest) return std::unexpected(rest.error());
    }
    if (!checked.file->unchanged()) return std::unexpected(std::string(kPackageChanged));
    auto placed = working->move_into_place(folder_name);
    if (!placed) return std::unexpected(placed.error());
    restored.folder = *placed;
    for (const PackageEntry& entry : checked.plan.entries) {
        const auto node_id = entry.node_id();
        if (!node_id) continue;
        if (restores_no_file(entry)) {
            restored.missing_node_ids.emplace_back(*node_id);
        } else {
            restored.node_paths.emplace_back(*node_id, joined(*placed, entry.path()));
        }
    }
    return restored;
}

}  // namespace quillory::app
