/*
 * Serialises a file drop as one object, {"paths":[...],"position":{"x":...,"y":...}}, with the
 * paths in the order given; with no paths the array is still opened and closed.
 */
#include "app/drop_payload.hpp"

#include "app/json_writer.hpp"

namespace quillory::app {

std::string file_drop_payload_json(const std::vector<std::string>& paths, double x, double y) {
    JsonWriter out;
    out.begin_object();
    out.key("paths");
    out.begin_array();
    for (const auto& path : paths) {
        out.string(path);
    }
    out.end_array();
    out.key("position");
    out.begin_object();
    out.key("x");
    out.number(x);
    out.key("y");
    out.number(y);
    out.end_object();
    out.end_object();
    return out.take();
}

}  // namespace quillory::app
