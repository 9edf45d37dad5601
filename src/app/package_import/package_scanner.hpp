// One pass over the text of a project package, read in blocks by the JSON rules (as strictly as the
// page's own parser reads it) without ever holding the whole package or building a document of it:
//   - the members "project", "nodes" and "relationships" of the package go out as JSON text, the
//     records the page re-creates;
//   - each object of the "files" array goes out as a ScannedEntry, the fields the restore uses;
//   - the characters of each "contentBase64" string of a files entry go to a ContentSink in pieces as
//     they are read, numbered in the order of the text (0, 1, …), so that a second pass over the same
//     text numbers them the same;
//   - everything else is checked and passed over.
// Nesting deeper than kMaxPackageNesting anywhere ends the scan: the program's own packages nest
// three levels, and nothing downstream then has to follow a deep value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json/json_string_bytes.hpp"
#include "app/json/streamed_json_number.hpp"
#include "app/package_import/package_path_text.hpp"
#include "app/package_import/package_paths.hpp"

namespace quillory::app {

inline constexpr std::size_t kMaxPackageNesting = 32;

// Where the Base64 texts go; any false answer ends the scan.
class ContentSink {
public:
    virtual ~ContentSink() = default;
    virtual bool begin(std::size_t ordinal) = 0;
    virtual bool piece(std::string_view base64) = 0;
    virtual bool end() = 0;
};

// One element of a "files" array; for a key given twice the last value counts, as in the page. Each
// name is kept only up to the length a path may have, whatever the length of its text.
struct ScannedEntry {
    bool object = true;  // false for an element that is not an object
    PackagePathText path{kMaxRecordedPath};
    PackagePathText file_name{kMaxRelativePath};
    PackagePathText node_id_name{kMaxRelativePath};  // "file-" and the nodeId as the page writes it in a text
    std::optional<double> node_id;                   // the nodeId when a number
    bool is_dir = false;
    bool missing = false;  // the file was gone or unreadable when the package was made
    std::optional<double> modified_at;
    std::optional<std::size_t> content;  // the ordinal of its Base64 text, when a string
};

class EntryHandler {
public:
    virtual ~EntryHandler() = default;
    // A "files" member begins; as the last of a key counts, it replaces what an earlier one held.
    virtual void begin_files() = 0;
    virtual bool entry(const ScannedEntry& entry) = 0;
};

enum class JsonKind : std::uint8_t { Absent, Object, Array, Other };

// What the last value of each member the import reads was.
struct PackageShape {
    JsonKind project = JsonKind::Absent;
    JsonKind nodes = JsonKind::Absent;
    JsonKind relationships = JsonKind::Absent;
    JsonKind files = JsonKind::Absent;
};

class PackageScanner {
public:
    // `entries` and `records` may be null when only the contents matter. The records are written to
    // `records` as members of an object ("project":…,"nodes":…), without the braces, each as it
    // stands in the package, white space left out.
    PackageScanner(ContentSink& contents, EntryHandler* entries, std::string* records);

    // Takes the next block of the text; false when it breaks the JSON rules, nests too deep or the
    // sink refused.
    bool feed(std::string_view block);
    // False when the text ended before the package did.
    bool finish() const { return expect_ == Expect::Done && token_ == Token::None; }

    const PackageShape& shape() const { return shape_; }

private:
    // What a value is to the import.
    enum class Role : std::uint8_t { Ignored, Root, Record, Files, Entry, NodeId };
    // Which field of a files entry a value fills.
    enum class Field : std::uint8_t { None, Path, FileName, NodeId, NodeIdElement, IsDir, Missing, ModifiedAt, Content };
    static bool takes_number(Field field) {
        return field == Field::NodeId || field == Field::NodeIdElement || field == Field::ModifiedAt;
    }
    enum class Expect : std::uint8_t { Value, ValueOrEnd, KeyOrEnd, Key, Colon, CommaOrEnd, Done };
    enum class Token : std::uint8_t { None, String, Number, Literal };
    enum class StringUse : std::uint8_t { Skip, Key, Keep, Content };

    struct Frame {
        bool object;
        Role role;
        bool empty = true;
    };

    bool structural(char c);
    bool begin_value(char c);
    bool end_container(char c);
    void after_value();
    bool end_scalar();
    Role member_role(char first, Field& field);
    void reset_field(Field field);
    void start_entry();
    void name_node_id(std::string_view text);

    std::size_t read_string(std::size_t at);
    bool string_run(std::string_view run);
    bool escape_byte(char c);
    bool keep_code_point(std::uint32_t code);
    bool end_string();
    std::size_t read_number(std::size_t at);

    void capture(std::string_view text) {
        if (records_ != nullptr) records_->append(text);
    }
    bool capturing() const { return records_ != nullptr && value_role_ == Role::Record; }
    void flush_span(std::size_t end);

    ContentSink& contents_;
    EntryHandler* entries_;
    std::string* records_;
    std::size_t record_members_ = 0;
    PackageShape shape_;

    std::string_view block_;
    std::vector<Frame> frames_;
    Expect expect_ = Expect::Value;
    bool bom_checked_ = false;

    // The token being read.
    Token token_ = Token::None;
    Role value_role_ = Role::Ignored;  // the role of the value (or key) the token belongs to
    Field field_ = Field::None;
    bool is_key_ = false;
    std::size_t span_from_ = 0;  // where the captured part of the token starts in this block

    // A string.
    StringUse use_ = StringUse::Skip;
    PackagePathText* kept_ = nullptr;  // where a kept string is decoded to
    std::string key_;              // the last key of a root or entry object, decoded (its start)
    bool key_overflow_ = false;
    Utf8Sequence utf8_;
    int escape_ = 0;  // 0 none, 1 after "\", 2 to 5 the digits of "\u"
    std::uint32_t unit_ = 0;
    std::uint32_t high_surrogate_ = 0;  // a "\uD800"-"\uDBFF" that a low one must follow

    // A number or a literal.
    int number_state_ = 0;
    StreamedJsonNumber number_;  // its value, when a field takes it
    std::string_view literal_;
    std::size_t literal_at_ = 0;

    // The files entry being read and the ordinal of the next Base64 text.
    ScannedEntry entry_;
    std::size_t next_content_ = 0;
};

}  // namespace quillory::app
