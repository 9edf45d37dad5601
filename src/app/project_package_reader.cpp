#include "app/project_package_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <istream>
#include <memory>
#include <set>
#include <span>
#include <streambuf>
#include <system_error>

#include <sodium.h>

#include "app/confined_paths.hpp"
#include "app/package_paths.hpp"

namespace quillory::app {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::size_t kReadBlock = std::size_t{1} << 20;
// Base64 characters decoded at a time: a multiple of four.
constexpr std::size_t kDecodeBlock = std::size_t{4} << 20;

std::unexpected<std::string> invalid() { return std::unexpected(std::string(kInvalidPackage)); }

// The package file read in blocks, reporting how many bytes were read so far.
class PackageFileBuffer : public std::streambuf {
public:
    PackageFileBuffer(int fd, std::function<void(std::uint64_t)> on_read)
        : fd_(fd), block_(std::make_unique_for_overwrite<char[]>(kReadBlock)), on_read_(std::move(on_read)) {}
    int error() const { return error_; }

protected:
    int_type underflow() override {
        ssize_t count = 0;
        do {
            count = ::read(fd_, block_.get(), kReadBlock);
        } while (count < 0 && errno == EINTR);
        if (count <= 0) {
            if (count < 0) error_ = errno;
            return traits_type::eof();
        }
        consumed_ += static_cast<std::uint64_t>(count);
        setg(block_.get(), block_.get(), block_.get() + count);
        if (on_read_) on_read_(consumed_);
        return traits_type::to_int_type(block_[0]);
    }

private:
    int fd_;
    std::unique_ptr<char[]> block_;
    std::function<void(std::uint64_t)> on_read_;
    std::uint64_t consumed_ = 0;
    int error_ = 0;
};

// Builds the document of the package except the Base64 of the files: each contentBase64 string is
// handed to `on_content` with the index of its entry, and the value it answers takes its place.
class PackageSax : public nlohmann::json_sax<json> {
public:
    using ContentHandler = std::function<std::optional<json>(std::size_t entry, const std::string& base64)>;
    explicit PackageSax(ContentHandler on_content) : on_content_(std::move(on_content)) {}

    json& document() { return root_; }

    bool null() override { return add(json(nullptr)); }
    bool boolean(bool value) override { return add(json(value)); }
    bool number_integer(number_integer_t value) override { return add(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(json(value)); }
    bool binary(binary_t&) override { return false; }
    bool string(string_t& value) override {
        if (is_content()) {
            auto replaced = on_content_(stack_[1]->size() - 1, value);
            return replaced && add(std::move(*replaced));
        }
        return add(json(std::move(value)));
    }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        key_ = std::move(name);
        if (stack_.size() == 1) root_member_ = key_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // A string directly in an object of the root's "files" array, under "contentBase64".
    bool is_content() const {
        return stack_.size() == 3 && root_member_ == "files" && stack_[1]->is_array() && stack_[2]->is_object() &&
               key_ == "contentBase64";
    }

    json* place(json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& top = *stack_.back();
        if (top.is_object()) {
            // A repeated key keeps its last value, as the interface's JSON reader does.
            json& slot = top[key_];
            slot = std::move(value);
            return &slot;
        }
        top.push_back(std::move(value));
        return &top.back();
    }
    bool add(json value) {
        place(std::move(value));
        return true;
    }
    bool open(json container) {
        stack_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    ContentHandler on_content_;
    json root_;
    std::vector<json*> stack_;
    std::string key_;
    std::string root_member_;
};

// Decodes strict standard Base64 (padded, nothing after the last byte's bits) in blocks, handing each
// block's bytes to `sink`; false when the text is not strict Base64 or `sink` answers false.
bool decode_base64_blocks(std::string_view text, std::vector<std::uint8_t>& scratch,
                          const std::function<bool(std::span<const std::uint8_t>)>& sink) {
    if (text.size() % 4 != 0) return false;
    for (std::size_t start = 0; start < text.size(); start += kDecodeBlock) {
        const std::string_view piece = text.substr(start, kDecodeBlock);
        // Padding may close only the whole text.
        if (start + piece.size() < text.size() && piece.back() == '=') return false;
        scratch.resize(piece.size() / 4 * 3);
        std::size_t length = 0;
        if (sodium_base642bin(scratch.data(), scratch.size(), piece.data(), piece.size(), nullptr, &length, nullptr,
                              sodium_base64_VARIANT_ORIGINAL) != 0) {
            return false;
        }
        if (!sink(std::span<const std::uint8_t>(scratch.data(), length))) return false;
    }
    return true;
}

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

// Reads the whole package once through `sax`; the read counts as pass `pass` (0 or 1) of two.
std::expected<void, std::string> read_package(const fs::path& path, PackageSax& sax, int pass,
                                              const PackageProgress& progress) {
    OpenedPackage opened;
    if (auto ok = open_package(path, opened); !ok) return ok;
    const std::uint64_t total = std::max<std::uint64_t>(opened.size, 1) * 2;
    PackageFileBuffer buffer(opened.fd, [&](std::uint64_t read) {
        if (progress) progress(static_cast<std::size_t>(std::min(read, opened.size) + pass * opened.size), total);
    });
    std::istream in(&buffer);
    const bool parsed = json::sax_parse(in, &sax, nlohmann::json::input_format_t::json, true);
    if (buffer.error() != 0) {
        return std::unexpected("failed to read " + path.string() + ": " + std::generic_category().message(buffer.error()));
    }
    if (!parsed) return std::unexpected(std::string());  // the caller tells what failed
    return {};
}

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
std::optional<CheckedPackage> plan_entries(json& document) {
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
        // The first pass put whether the Base64 was strict in place of the text.
        const json* content = member(entry, "contentBase64");
        if (!is_dir && content && content->is_boolean() && !content->get<bool>()) return std::nullopt;
        (is_dir ? folder_paths : file_paths).insert(*segments);
        for (std::size_t length = 1; length < segments->size(); ++length) {
            folder_paths.emplace(segments->begin(), segments->begin() + static_cast<std::ptrdiff_t>(length));
        }
        const json* node_id = member(entry, "nodeId");
        checked.entries.push_back(PackageEntry{std::move(*segments), is_dir,
                                               node_id && node_id->is_number() ? *node_id : json(nullptr),
                                               modified_at_of(entry)});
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

// Makes the first free "<name>", "<name> (2)", … in `parent`; its path.
std::expected<fs::path, std::string> make_free_folder(const fs::path& parent, const std::string& name) {
    const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) {
        return std::unexpected("failed to open " + parent.string() + ": " + std::generic_category().message(errno));
    }
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = attempt == 1 ? name : name + " (" + std::to_string(attempt) + ")";
        // mkdirat fails with EEXIST for any entry of that name, a dangling symbolic link included.
        if (::mkdirat(parent_fd, candidate.c_str(), 0777) == 0) {
            ::close(parent_fd);
            return parent / candidate;
        }
        if (errno != EEXIST) {
            const int error = errno;
            ::close(parent_fd);
            return std::unexpected("failed to create folder " + (parent / candidate).string() + ": " +
                                   std::generic_category().message(error));
        }
    }
}

bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Writes one file entry's decoded bytes and its recorded time.
std::expected<void, std::string> restore_file(const fs::path& folder, const PackageEntry& entry,
                                              const std::string& base64, std::vector<std::uint8_t>& scratch) {
    const fs::path target = joined(folder, entry.segments);
    if (entry.segments.size() > 1) {
        std::vector<std::string> parents(entry.segments.begin(), entry.segments.end() - 1);
        if (auto made = make_folders_within(folder, joined(folder, parents)); !made) return made;
    }
    auto opened = open_file_within(folder, target, false);
    if (!opened) return std::unexpected(opened.error());
    const int fd = *opened;
    std::expected<void, std::string> written;
    const bool decoded = decode_base64_blocks(base64, scratch, [&](std::span<const std::uint8_t> bytes) {
        written = write_all(fd, target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return written.has_value();
    });
    if (written && entry.modified_at) {
        const std::int64_t ms = *entry.modified_at;
        const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        const timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(seconds), static_cast<long>((ms - seconds * 1000) * 1000000)}};
        if (::futimens(fd, times) != 0) {
            written = std::unexpected("failed to set the time of " + target.string() + ": " +
                                      std::generic_category().message(errno));
        }
    }
    if (::close(fd) != 0 && written) {
        written = std::unexpected("failed to write " + target.string() + ": " + std::generic_category().message(errno));
    }
    if (!written) return written;
    if (!decoded) return invalid();  // the package changed since it was checked
    return {};
}

}  // namespace

std::expected<CheckedPackage, std::string> check_project_package(const fs::path& package, const PackageProgress& progress) {
    std::vector<std::uint8_t> scratch;
    PackageSax sax([&](std::size_t, const std::string& base64) -> std::optional<json> {
        return json(decode_base64_blocks(base64, scratch, [](std::span<const std::uint8_t>) { return true; }));
    });
    if (auto read = read_package(package, sax, 0, progress); !read) {
        if (read.error().empty()) return invalid();
        return std::unexpected(read.error());
    }
    auto checked = plan_entries(sax.document());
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
    auto folder = make_free_folder(parent, folder_name);
    if (!folder) return std::unexpected(folder.error());
    restored.folder = *folder;

    // Folder entries first, so that an entry's folder is there whatever the order of the package.
    for (const PackageEntry& entry : checked.entries) {
        if (!entry.is_dir) continue;
        if (auto made = make_folders_within(*folder, joined(*folder, entry.segments)); !made) {
            return std::unexpected(made.error());
        }
    }
    std::set<std::vector<std::string>> written;
    std::vector<std::uint8_t> scratch;
    std::string failure;
    std::size_t seen = 0;
    PackageSax sax([&](std::size_t index, const std::string& base64) -> std::optional<json> {
        ++seen;
        if (index >= checked.entries.size()) {
            failure = kInvalidPackage;
            return std::nullopt;
        }
        const PackageEntry& entry = checked.entries[index];
        if (entry.is_dir || !written.insert(entry.segments).second) return json(nullptr);
        if (auto done = restore_file(*folder, entry, base64, scratch); !done) {
            failure = done.error();
            return std::nullopt;
        }
        return json(nullptr);
    });
    if (auto read = read_package(package, sax, 1, progress); !read) {
        return std::unexpected(!read.error().empty() ? read.error() : !failure.empty() ? failure : std::string(kInvalidPackage));
    }
    // Files whose entry holds no Base64 text are restored empty.
    for (const PackageEntry& entry : checked.entries) {
        if (entry.is_dir || written.contains(entry.segments)) continue;
        written.insert(entry.segments);
        if (auto done = restore_file(*folder, entry, std::string(), scratch); !done) return std::unexpected(done.error());
    }
    for (const PackageEntry& entry : checked.entries) {
        if (!entry.node_id.is_null()) restored.node_paths.emplace_back(entry.node_id, joined(*folder, entry.segments));
    }
    return restored;
}

}  // namespace quillory::app
