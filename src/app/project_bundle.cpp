#include "app/project_bundle.hpp"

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

#include "app/json_writer.hpp"
#include "app/record_json.hpp"
#include "db/clock.hpp"
#include "db/database.hpp"
#include "db/nodes.hpp"
#include "db/projects.hpp"
#include "db/relationships.hpp"

namespace quillory::app {

namespace {

// What the file system reported for a node's path when it could be examined.
struct PathFacts {
    bool is_dir = false;
    bool is_regular = false;
    std::int64_t size = 0;
    std::optional<std::int64_t> modified_at;  // none before 1970
};

std::optional<std::int64_t> last_write_ms(const timespec& time) {
    if (time.tv_sec < 0) {
        return std::nullopt;
    }
    return db::epoch_ms(time.tv_sec, time.tv_nsec);
}

PathFacts facts_of(const struct stat& info) {
    return PathFacts{
        .is_dir = S_ISDIR(info.st_mode),
        .is_regular = S_ISREG(info.st_mode),
        .size = static_cast<std::int64_t>(info.st_size),
        .modified_at = last_write_ms(info.st_mtim),
    };
}

// Follows symbolic links, as opening the path would. A path with an embedded NUL cannot be examined:
// the system would be handed a shorter path that names another entry.
std::optional<PathFacts> examine(const std::string& path) {
    struct stat info{};
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return facts_of(info);
}

bool has_file_entry(const db::Node& node) { return node.fileName.empty() || node.fileName.front() != '.'; }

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

void write_bundle_project(JsonWriter& w, const db::Project& project, const BundleSwitches& switches) {
    w.begin_object();
    w.field("name", project.name);
    w.field("description", project.description);
    w.field("notes", switches.includeNotes ? project.notes : std::nullopt);
    w.field("zoom", project.zoom);
    w.key("pan");
    write_json(w, project.pan);
    w.field("gridVisible", project.gridVisible);
    w.field("createdAt", project.createdAt);
    w.field("updatedAt", project.updatedAt);
    w.end_object();
}

void write_bundle_node(JsonWriter& w, const db::Node& node, const BundleSwitches& switches) {
    w.begin_object();
    w.field("id", node.id);
    w.field("displayName", node.displayName);
    w.field("fileName", node.fileName);
    w.field("filePath", node.filePath);
    w.field("fileType", node.fileType);
    w.field("fileSize", node.fileSize);
    w.field("modifiedAt", node.modifiedAt);
    w.field("parentFolder", node.parentFolder);
    w.field("generatedTag", node.generatedTag);
    w.field("posX", node.posX);
    w.field("posY", node.posY);
    w.field("rotation", node.rotation);
    w.field("createdAt", node.createdAt);
    w.field("updatedAt", node.updatedAt);
    w.field("notes", switches.includeNotes ? node.notes : std::nullopt);
    w.field("tags", switches.includeTags ? node.tags : std::nullopt);
    w.field("missing", node.missing);
    w.end_object();
}

void write_bundle_relationship(JsonWriter& w, const db::Relationship& relationship, const BundleSwitches& switches) {
    w.begin_object();
    w.field("id", relationship.id);
    w.field("sourceId", relationship.sourceId);
    w.field("targetId", relationship.targetId);
    w.field("type", switches.includeLabels ? std::string_view(relationship.type) : std::string_view());
    w.field("bidirectional", relationship.bidirectional);
    w.field("controlX", relationship.controlX);
    w.field("controlY", relationship.controlY);
    w.field("startDx", relationship.startDx);
    w.field("startDy", relationship.startDy);
    w.field("endDx", relationship.endDx);
    w.field("endDy", relationship.endDy);
    w.field("generatedTag", relationship.generatedTag);
    w.field("createdAt", relationship.createdAt);
    w.field("updatedAt", relationship.updatedAt);
    w.end_object();
}

// The entry of one node's file, from what the path showed when examined and, for a file, its content.
void write_bundle_file(JsonWriter& w, const db::Node& node, const std::optional<PathFacts>& facts,
                       WholeFileReader& reader) {
    w.begin_object();
    w.field("nodeId", node.id);
    w.field("path", node.filePath);
    w.field("fileName", node.fileName);
    w.field("isDir", facts && facts->is_dir);
    if (!facts) {
        // Gone or out of reach: what the store knew of it.
        w.field("size", node.fileSize);
        w.field("modifiedAt", node.modifiedAt);
        w.key("contentBase64");
        w.null();
        w.field("missing", true);
        w.end_object();
        return;
    }
    w.field("size", facts->size);
    w.field("modifiedAt", facts->modified_at);
    w.key("contentBase64");
    bool unreadable = false;
    if (facts->is_dir) {
        w.null();
    } else if (auto content = reader.read(node.filePath, facts->size)) {
        w.base64_string(*content);
    } else {
        w.null();
        unreadable = true;
    }
    w.field("missing", unreadable || node.missing);
    w.end_object();
}

std::size_t decimal_width(std::int64_t value) { return std::to_string(value).size(); }

}  // namespace

std::expected<JsonText, std::string> export_project_bundle(std::int64_t project_id, const BundleSwitches& switches) {
    auto db = db::open_database();
    if (!db) {
        return std::unexpected(std::move(db.error()));
    }
    auto fetched = db::db_fetch_project(*db, project_id);
    if (!fetched) {
        return std::unexpected(std::move(fetched.error()));
    }
    if (!*fetched) {
        return std::unexpected("Project not found");
    }
    const db::Project& project = **fetched;
    auto nodes = db::db_list_nodes(*db, project_id);
    if (!nodes) {
        return std::unexpected(std::move(nodes.error()));
    }
    auto relationships = db::db_list_relationships(*db, project_id);
    if (!relationships) {
        return std::unexpected(std::move(relationships.error()));
    }

    std::vector<std::optional<PathFacts>> facts(nodes->size());
    for (std::size_t i = 0; i < nodes->size(); ++i) {
        if (has_file_entry((*nodes)[i])) {
            facts[i] = examine((*nodes)[i].filePath);
        }
    }

    JsonWriter w;
    w.reserve_more(package_size_bound(project, *nodes, *relationships, facts));
    w.begin_object();
    w.field("version", std::int64_t{1});
    w.key("exportedAt");
    // The time is known only once every file has been read; a value of the same width goes here now.
    const std::size_t exported_at_offset = w.text().size();
    const std::int64_t placeholder = db::now_ms();
    w.integer(placeholder);
    w.key("project");
    write_bundle_project(w, project, switches);
    w.key("nodes");
    w.begin_array();
    for (const db::Node& node : *nodes) {
        write_bundle_node(w, node, switches);
    }
    w.end_array();
    w.key("relationships");
    w.begin_array();
    for (const db::Relationship& relationship : *relationships) {
        write_bundle_relationship(w, relationship, switches);
    }
    w.end_array();
    w.key("files");
    w.begin_array();
    WholeFileReader reader;
    for (std::size_t i = 0; i < nodes->size(); ++i) {
        if (has_file_entry((*nodes)[i])) {
            write_bundle_file(w, (*nodes)[i], facts[i], reader);
        }
    }
    w.end_array();
    w.end_object();

    w.overwrite(exported_at_offset, decimal_width(placeholder), std::to_string(db::now_ms()));
    return JsonText{w.take()};
}

}  // namespace quillory::app
