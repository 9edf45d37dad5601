/*
 * Builds the JSON text of a file-drag event by passing one writer through nested objects and
 * arrays, where each begin needs its matching end before the text is taken.
 */
#include "app/desktop/drop_payload.hpp"

#include "app/json/json_writer.hpp"

namespace quillory::app {

namespace {

void write_paths(JsonWriter& out, std::string_view key, const std::vector<std::string>& paths) {
    out.key(key);
    out.begin_array();
    for (const auto& path : paths) {
        out.string(path);
    }
    out.end_array();
}

}  // namespace

std::string file_drop_payload_json(const std::vector<std::string>& paths, double x, double y,
                                   const std::vector<std::string>& skipped) {
    JsonWriter out;
    out.begin_object();
    write_paths(out, "paths", paths);
    out.key("position");
    out.begin_object();
    out.key("x");
    out.number(x);
    out.key("y");
    out.number(y);
    out.end_object();
    // With nothing skipped the key is absent, not an empty array, so readers must allow for its
    // absence.
    if (!skipped.empty()) write_paths(out, "skippedPaths", skipped);
    out.end_object();
    return out.take();
}

}  // namespace quillory::app
