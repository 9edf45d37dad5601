#include "app/package/project_bundle.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <sodium.h>

#include "app/json/json_writer.hpp"
#include "app/package/project_bundle_parts.hpp"
#include "db/clock.hpp"
#include "db/database.hpp"
#include "db/nodes.hpp"
#include "db/projects.hpp"
#include "db/relationships.hpp"

namespace quillory::app {

namespace {

using bundle_parts::has_file_entry;
using bundle_parts::PathFacts;

// Reads whole files into one buffer that is reused from file to file.
class WholeFileReader {
public:
    // The file's whole content, or none when it cannot be opened or read. Only regular files are read:
    // a pipe or device could block the thread or never end.
    std::optional<std::span<const std::uint8_t>> read(const std::string& path, std::int64_t expected_size) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            return std::nullopt;
        }
        auto content = read_open_file(fd, expected_size);
        ::close(fd);
        return content;
    }

private:
    std::optional<std::span<const std::uint8_t>> read_open_file(int fd, std::int64_t expected_size) {
        struct stat info{};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            return std::nullopt;
        }
        // One spare byte lets the read that meets the end of the file tell it from a file that grew.
        ensure_capacity(static_cast<std::size_t>(std::max<std::int64_t>({info.st_size, expected_size, 0})) + 1);
        std::size_t length = 0;
        for (;;) {
            if (length == capacity_) {
                ensure_capacity(capacity_ * 2);
            }
            const ssize_t count = ::read(fd, buffer_.get() + length, capacity_ - length);
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return std::nullopt;
            }
            if (count == 0) {
                return std::span<const std::uint8_t>(buffer_.get(), length);
            }
            length += static_cast<std::size_t>(count);
        }
    }

    // Grows the buffer, keeping what was read so far.
    void ensure_capacity(std::size_t wanted) {
        if (wanted <= capacity_) {
            return;
        }
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
        if (capacity_ > 0) {
            std::copy_n(buffer_.get(), capacity_, grown.get());
        }
        buffer_ = std::move(grown);
        capacity_ = wanted;
    }

    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
};

// Upper bound of the written size of a string: every byte escaped as \u00xx, plus the quotes.
std::size_t text_bound(const std::string& text) { return text.size() * 6 + 2; }
std::size_t text_bound(const std::optional<std::string>& text) { return text ? text_bound(*text) : 4; }

// Enough room for the whole package when the files keep the sizes examined beforehand, so that the
// text is written without moving it to a larger buffer.
std::size_t package_size_bound(const db::Project& project, const std::vector<db::Node>& nodes,
                               const std::vector<db::Relationship>& relationships,
                               const std::vector<std::optional<PathFacts>>& facts) {
    constexpr std::size_t fixed_fields = 512;  // keys, numbers, booleans and punctuation of one record
    std::size_t bound = fixed_fields + text_bound(project.name) + text_bound(project.description) +
                        text_bound(project.notes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const db::Node& node = nodes[i];
        const std::size_t names = text_bound(node.fileName) + text_bound(node.filePath);
        bound += fixed_fields + names + text_bound(node.displayName) + text_bound(node.fileType) +
                 text_bound(node.parentFolder) + text_bound(node.generatedTag) + text_bound(node.notes) +
                 text_bound(node.tags);
        if (has_file_entry(node)) {
            bound += fixed_fields + names;
            if (facts[i] && facts[i]->is_regular && facts[i]->size > 0) {
                bound += sodium_base64_ENCODED_LEN(static_cast<std::size_t>(facts[i]->size),
                                                   sodium_base64_VARIANT_ORIGINAL);
            }
        }
    }
    for (const db::Relationship& relationship : relationships) {
        bound += fixed_fields + text_bound(relationship.type) + text_bound(relationship.generatedTag);
    }
    return bound;
}

std::size_t decimal_width(std::int64_t value) { return std::to_string(value).size(); }

}  // namespace

std::expected<JsonText, std::string> export_project_bundle(std::int64_t project_id, const BundleSwitches& switches) {
    auto records = bundle_parts::read_project_records(project_id);
    if (!records) {
        return std::unexpected(std::move(records.error()));
    }
    const auto& [project, nodes, relationships, facts] = *records;

    JsonWriter w;
    w.reserve_more(package_size_bound(project, nodes, relationships, facts));
    w.begin_object();
    w.field("version", std::int64_t{1});
    w.key("exportedAt");
    // The time is known only once every file has been read; a value of the same width goes here now.
    const std::size_t exported_at_offset = w.text().size();
    const std::int64_t placeholder = db::now_ms();
    w.integer(placeholder);
    bundle_parts::write_records(w, *records, switches);
    w.key("files");
    w.begin_array();
    WholeFileReader reader;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (has_file_entry(nodes[i])) {
            const std::string& path = nodes[i].filePath;
            const std::int64_t size = facts[i] ? facts[i]->size : 0;
            (void)bundle_parts::write_file_entry(w, nodes[i], facts[i], [&](JsonWriter& out) {
                auto content = reader.read(path, size);
                if (content) out.base64_string(*content);
                return content.has_value();
            });
        }
    }
    w.end_array();
    w.end_object();

    w.overwrite(exported_at_offset, decimal_width(placeholder), std::to_string(db::now_ms()));
    return JsonText{w.take()};
}

}  // namespace quillory::app
