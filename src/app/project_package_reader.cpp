#include "app/project_package_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <span>
#include <system_error>
#include <thread>

#include "app/base64_stream.hpp"
#include "app/confined_paths.hpp"
#include "app/import_working_folder.hpp"
#include "app/package_paths.hpp"
#include "app/package_scanner.hpp"
#include "app/parallel_base64_files.hpp"
#include "app/program_leftovers.hpp"

namespace quillory::app {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::size_t kReadBlock = std::size_t{4} << 20;
constexpr std::size_t kReadAlignment = 4096;

std::unexpected<std::string> invalid() { return std::unexpected(std::string(kInvalidPackage)); }

struct OpenedPackage {
    int fd = -1;
    std::uint64_t size = 0;
    ~OpenedPackage() {
        if (fd >= 0) ::close(fd);
    }
};

std::expected<void, std::string> open_package(const fs::path& path, OpenedPackage& opened) {
    opened.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info{};
    if (opened.fd < 0 || ::fstat(opened.fd, &info) != 0) {
        return std::unexpected("failed to open " + path.string() + ": " + std::generic_category().message(errno));
    }
    if (!S_ISREG(info.st_mode)) return std::unexpected("failed to open " + path.string() + ": not a regular file");
    opened.size = static_cast<std::uint64_t>(info.st_size);
    return {};
}

// Reads the whole package once in blocks through `scanner`; the read counts as pass `pass` (0 or 1)
// of two. An empty message: the text cannot be a package, or the sink refused.
std::expected<void, std::string> scan_package(const fs::path& path, PackageScanner& scanner, int pass,
                                              const PackageProgress& progress) {
    OpenedPackage opened;
    if (auto ok = open_package(path, opened); !ok) return ok;
    const std::uint64_t size = std::max<std::uint64_t>(opened.size, 1);
    ::posix_fadvise(opened.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Page-aligned: the kernel copies into a buffer that is not aligned to a cache line several
    // times slower, and malloc aligns to 16 bytes only.
    struct AlignedFree {
        void operator()(char* block) const { ::operator delete[](block, std::align_val_t{kReadAlignment}); }
    };
    const std::unique_ptr<char[], AlignedFree> block(new (std::align_val_t{kReadAlignment}) char[kReadBlock]);
    std::uint64_t read = 0;
    for (;;) {
        const ssize_t count = ::read(opened.fd, block.get(), kReadBlock);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            return std::unexpected("failed to read " + path.string() + ": " + std::generic_category().message(errno));
        }
        if (count == 0) break;
        read += static_cast<std::uint64_t>(count);
        if (!scanner.feed(std::string_view(block.get(), static_cast<std::size_t>(count)))) {
            return std::unexpected(std::string());
        }
        if (progress) progress(static_cast<std::size_t>(std::min(read, size) + pass * size), static_cast<std::size_t>(2 * size));
    }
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

const json* member(const json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::string script_string_of(const json* value) {
    if (value == nullptr) return "undefined";
    if (value->is_string()) return value->get<std::string>();
    return value->dump();
}

std::optional<std::int64_t> modified_at_of(const json& entry) {
    const json* value = member(entry, "modifiedAt");
    if (value == nullptr || !value->is_number()) return std::nullopt;
    const double ms = value->get<double>();
    if (!std::isfinite(ms) || ms < -9.0e15 || ms > 9.0e15) return std::nullopt;
    return static_cast<std::int64_t>(ms);
}

// Works out every entry's place from the document of the first pass, or none for a package that
// cannot be restored safely.
std::optional<CheckedPackage> plan_entries(json& document, const PackageScanner& scanner,
                                          const std::vector<bool>& strict) {
    if (!document.is_object()) return std::nullopt;
    const json* project = member(document, "project");
    const json* nodes = member(document, "nodes");
    const json* relationships = member(document, "relationships");
    const json* files = member(document, "files");
    if (!project || !nodes || !relationships || !files) return std::nullopt;
    if (!project->is_object() || !nodes->is_array() || !relationships->is_array() || !files->is_array()) {
        return std::nullopt;
    }
    std::vector<std::optional<std::vector<std::string>>> recorded;
    std::vector<std::vector<std::string>> with_path;
    for (const json& entry : *files) {
        if (!entry.is_object()) return std::nullopt;
        const json* path = member(entry, "path");
        if (path && path->is_string() && !path->get_ref<const std::string&>().empty()) {
            recorded.emplace_back(package_path_segments(path->get_ref<const std::string&>()));
            with_path.push_back(*recorded.back());
        } else {
            recorded.emplace_back();
        }
    }
    const std::size_t common = common_folder(with_path).size();

    CheckedPackage checked;
    std::set<std::vector<std::string>> file_paths;
    std::set<std::vector<std::string>> folder_paths;  // folder entries and the folders every entry lies in
    for (std::size_t index = 0; index < files->size(); ++index) {
        const json& entry = (*files)[index];
        std::vector<std::string> relative;
        if (recorded[index]) {
            relative.assign(recorded[index]->begin() + static_cast<std::ptrdiff_t>(common), recorded[index]->end());
        } else {
            const json* file_name = member(entry, "fileName");
            relative = file_name && file_name->is_string() && !file_name->get_ref<const std::string&>().empty()
                           ? package_path_segments(file_name->get_ref<const std::string&>())
                           : std::vector<std::string>{"file-" + script_string_of(member(entry, "nodeId"))};
        }
        auto segments = safe_segments(std::move(relative));
        if (!segments) return std::nullopt;
        const json* dir = member(entry, "isDir");
        const bool is_dir = dir && dir->is_boolean() && dir->get<bool>();
        // The scan put a marker of each Base64 text in its place. Any other string was written in a way
        // the scan does not take (an escaped key) and is refused; any other value holds no content.
        const json* content = member(entry, "contentBase64");
        std::optional<std::size_t> ordinal;
        if (content && content->is_string()) {
            ordinal = scanner.marked_ordinal(content->get_ref<const std::string&>());
            if (!ordinal || *ordinal >= strict.size()) return std::nullopt;
        }
        if (!is_dir && ordinal && !strict[*ordinal]) return std::nullopt;
        (is_dir ? folder_paths : file_paths).insert(*segments);
        for (std::size_t length = 1; length < segments->size(); ++length) {
            folder_paths.emplace(segments->begin(), segments->begin() + static_cast<std::ptrdiff_t>(length));
        }
        const json* node_id = member(entry, "nodeId");
        checked.entries.push_back(PackageEntry{std::move(*segments), is_dir,
                                               node_id && node_id->is_number() ? *node_id : json(nullptr),
                                               modified_at_of(entry), ordinal});
    }
    // A file whose path is also a folder of the package cannot be restored whole.
    for (const auto& path : file_paths) {
        if (folder_paths.contains(path)) return std::nullopt;
    }
    checked.project = std::move(document["project"]);
    checked.nodes = std::move(document["nodes"]);
    checked.relationships = std::move(document["relationships"]);
    return checked;
}

std::string joined(const fs::path& folder, const std::vector<std::string>& segments) {
    std::string path = folder.string();
    for (const auto& segment : segments) path += "/" + segment;
    return path;
}

// A name of the import's own working folders would be taken for a leftover by the next import.
bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && !is_hidden_work_name(name, kImportWorkPrefix);
}

// Opens the file of `entry` for writing below `folder`, making its folders first.
std::expected<int, std::string> open_target(const fs::path& folder, const PackageEntry& entry) {
    if (entry.segments.size() > 1) {
        std::vector<std::string> parents(entry.segments.begin(), entry.segments.end() - 1);
        if (auto made = make_folders_within(folder, joined(folder, parents)); !made) return std::unexpected(made.error());
    }
    return open_file_within(folder, joined(folder, entry.segments), false);
}

// Gives the written file the time its entry records, puts it on disk (before its folder takes the
// project folder's name) and closes it.
std::expected<void, std::string> close_target(int fd, const fs::path& folder, const PackageEntry& entry) {
    std::expected<void, std::string> closed;
    if (entry.modified_at) {
        const std::int64_t ms = *entry.modified_at;
        const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        const timespec times[2] = {{0, UTIME_NOW},
                                   {static_cast<time_t>(seconds), static_cast<long>((ms - seconds * 1000) * 1000000)}};
        if (::futimens(fd, times) != 0) {
            closed = std::unexpected("failed to set the time of " + joined(folder, entry.segments) + ": " +
                                     std::generic_category().message(errno));
        }
    }
    if (closed && ::fsync(fd) != 0) {
        closed = std::unexpected("failed to write " + joined(folder, entry.segments) + ": " +
                                 std::generic_category().message(errno));
    }
    // A delayed write error shows only when the file is closed.
    if (::close(fd) != 0 && closed) {
        closed = std::unexpected("failed to write " + joined(folder, entry.segments) + ": " +
                                 std::generic_category().message(errno));
    }
    return closed;
}

// The second pass's sink: each Base64 text decoded into the file of its entry, a path written once.
// The decoding and writing happen on several threads while the package is read on.
class RestoringSink final : public ContentSink {
public:
    RestoringSink(const fs::path& folder, const CheckedPackage& checked)
        : folder_(folder), checked_(checked), files_(decoding_threads()) {
        for (std::size_t index = 0; index < checked.entries.size(); ++index) {
            if (checked.entries[index].ordinal) entry_of_.emplace(*checked.entries[index].ordinal, index);
        }
    }

    bool begin(std::size_t ordinal) override {
        const auto found = entry_of_.find(ordinal);
        writing_ = false;
        if (found == entry_of_.end()) return true;  // a text outside the files entries
        const PackageEntry& entry = checked_.entries[found->second];
        if (entry.is_dir || !written_.insert(entry.segments).second) return true;
        auto opened = open_target(folder_, entry);
        if (!opened) return fail(opened.error());
        writing_ = true;
        const int fd = *opened;
        return files_.begin(fd, joined(folder_, entry.segments),
                            [fd, this, &entry] { return close_target(fd, folder_, entry); });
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
        for (const PackageEntry& entry : checked_.entries) {
            if (entry.is_dir || !written_.insert(entry.segments).second) continue;
            auto opened = open_target(folder_, entry);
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

    bool fail(std::string message) {
        if (failure_.empty()) failure_ = std::move(message);
        return false;
    }

    const fs::path& folder_;
    const CheckedPackage& checked_;
    std::map<std::size_t, std::size_t> entry_of_;  // ordinal of a Base64 text → its entry
    std::set<std::vector<std::string>> written_;
    bool writing_ = false;
    std::string failure_;
    ParallelBase64Files files_;  // last: its threads end before the members they use
};

}  // namespace

std::expected<CheckedPackage, std::string> check_project_package(const fs::path& package, const PackageProgress& progress) {
    std::string skeleton;
    CheckingSink sink;
    PackageScanner scanner(&skeleton, sink);
    if (auto read = scan_package(package, scanner, 0, progress); !read) {
        if (read.error().empty()) return invalid();
        return std::unexpected(read.error());
    }
    json document = json::parse(skeleton, nullptr, false);
    if (document.is_discarded()) return invalid();
    auto checked = plan_entries(document, scanner, sink.strict());
    if (!checked) return invalid();
    return std::move(*checked);
}

std::expected<RestoredPackage, std::string> restore_project_package(const fs::path& package,
                                                                    const CheckedPackage& checked,
                                                                    const fs::path& parent,
                                                                    const std::string& folder_name,
                                                                    const PackageProgress& progress) {
    if (!is_plain_name(folder_name)) return std::unexpected("Invalid folder name");
    RestoredPackage restored;
    if (checked.entries.empty()) return restored;
    // Written into a hidden working folder that becomes the project folder only once it is whole.
    auto working = ImportWorkingFolder::create(parent);
    if (!working) return std::unexpected(working.error());
    const fs::path& folder = working->path();

    // Folder entries first, so that an entry's folder is there whatever the order of the package.
    for (const PackageEntry& entry : checked.entries) {
        if (!entry.is_dir) continue;
        if (auto made = make_folders_within(folder, joined(folder, entry.segments)); !made) {
            return std::unexpected(made.error());
        }
    }
    {
        RestoringSink sink(folder, checked);
        PackageScanner scanner(nullptr, sink);
        if (auto read = scan_package(package, scanner, 1, progress); !read) {
            const std::string failure = sink.finish();
            if (!read.error().empty()) return std::unexpected(read.error());
            return std::unexpected(failure.empty() ? std::string(kInvalidPackage) : failure);
        }
        if (auto rest = sink.restore_the_rest(); !rest) return std::unexpected(rest.error());
    }
    auto placed = working->move_into_place(folder_name);
    if (!placed) return std::unexpected(placed.error());
    restored.folder = *placed;
    for (const PackageEntry& entry : checked.entries) {
        if (!entry.node_id.is_null()) restored.node_paths.emplace_back(entry.node_id, joined(*placed, entry.segments));
    }
    return restored;
}

}  // namespace quillory::app
