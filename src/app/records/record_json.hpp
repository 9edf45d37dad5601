// The JSON forms of the records that commands return.
#pragma once

#include <string>
#include <vector>

#include "app/json/json_writer.hpp"
#include "db/records.hpp"

namespace quillory::app {

void write_json(JsonWriter& writer, const db::PanPoint& pan);
void write_json(JsonWriter& writer, const db::Project& project);
void write_json(JsonWriter& writer, const db::Node& node);
void write_json(JsonWriter& writer, const db::Relationship& relationship);
void write_json(JsonWriter& writer, const db::GeneratedView& view);
void write_json(JsonWriter& writer, const db::ClearedView& view);

template <typename Record>
void write_json(JsonWriter& writer, const std::vector<Record>& records) {
    writer.begin_array();
    for (const Record& record : records) {
        write_json(writer, record);
    }
    writer.end_array();
}

// The whole JSON text of one record or list.
template <typename Value>
std::string to_json_text(const Value& value) {
    JsonWriter writer;
    write_json(writer, value);
    return writer.take();
}

}  // namespace quillory::app
