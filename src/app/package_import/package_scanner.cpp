/*
 * Reads a JSON package block by block and never holds it whole: token_ keeps the token being read,
 * expect_ what may come next, and frames_ the open containers with their roles, so a token may be
 * cut at a block's edge. The key of a member picks the role or field of its value. From there an
 * entry's fields gather in entry_ and go to the EntryHandler at its closing brace, Base64 texts go
 * to the ContentSink in pieces, and the project, nodes and relationships members are copied as
 * text. A false from a handler, the sink or a syntax check ends the scan, and feed must not be
 * called again after it.
 */
#include "app/package_import/package_scanner.hpp"

#include <cmath>

#include "app/json/indented_json_file_writer.hpp"

namespace quillory::app {

namespace {

// Returned in place of a position by read_string and read_number. Their real positions are at most
// the block's size, so the two cannot be confused.
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);
// Longer keys are none the scan looks for.
constexpr std::size_t kKeptKey = 16;

// The only white space JSON allows between tokens. Other control characters go on to structural,
// which refuses them.
bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Expects a code point of at most 0x10FFFF that is no surrogate; escape_byte sees to both. U+00E9
// takes the second branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void append_utf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text.push_back(static_cast<char>(0xC0 | code >> 6));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | code >> 12));
        text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | code >> 18));
        text.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The states of a number: 0 start, 1 after "-", 2 a leading zero, 3 integer digits, 4 after ".",
// 5 fraction digits, 6 after "e", 7 after the exponent's sign, 8 exponent digits. -1: not a number
// character here.
int number_step(int state, char c) {
    const bool digit = c >= '0' && c <= '9';
    switch (state) {
        case 0:
            if (c == '-') return 1;
            [[fallthrough]];
        case 1:
            return c == '0' ? 2 : digit ? 3 : -1;
        case 2:
        case 3:
            // After a leading zero no digit follows: in "01" the number ends at the zero, and the
            // "1" is then refused where a comma or an end is due.
            if (state == 3 && digit) return 3;
            return c == '.' ? 4 : (c == 'e' || c == 'E') ? 6 : -1;
        case 4:
        case 5:
            if (digit) return 5;
            // A point needs a digit before an exponent: "1.5e3" passes, while "1.e3" stops in
            // state 4, which is not complete.
            return state == 5 && (c == 'e' || c == 'E') ? 6 : -1;
        case 6:
            if (c == '+' || c == '-') return 7;
            [[fallthrough]];
        case 7:
        case 8:
            return digit ? 8 : -1;
        default:
            return -1;
    }
}

// A number as the page writes it in a text ("Infinity" where JSON has no text for it).
std::string number_text(double value) {
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    return script_number_text(value);
}

// The states a number may end in. "-", "1.", "1e" and "1e+" end in 1, 4, 6 and 7 and are refused.
bool number_complete(int state) { return state == 2 || state == 3 || state == 5 || state == 8; }

JsonKind kind_of(char first) {
    return first == '{' ? JsonKind::Object : first == '[' ? JsonKind::Array : JsonKind::Other;
}

}  // namespace

// `entries` may be null: the files array is then still checked and its Base64 still goes to the
// sink, but no entry is handed on.
PackageScanner::PackageScanner(ContentSink& contents, EntryHandler* entries, std::string* records)
    : contents_(contents), entries_(entries), records_(records) {}

// Copies the current token's bytes in this block as they were written, escapes and quotes
// included, so captured text needs no encoding again.
void PackageScanner::flush_span(std::size_t end) {
    if (capturing()) capture(block_.substr(span_from_, end - span_from_));
}

// True means only that nothing was refused so far, not that the package is complete. Positions
// count within one block; what lasts between calls is the state of the token and the frames.
bool PackageScanner::feed(std::string_view block) {
    block_ = block;
    std::size_t at = 0;
    if (!bom_checked_ && !block.empty()) {
        bom_checked_ = true;
        if (block.starts_with("\xEF\xBB\xBF")) at = 3;  // a byte order mark, as a UTF-8 reader drops it
    }
    span_from_ = at;
    while (at < block.size()) {
        switch (token_) {
            case Token::String:
                at = read_string(at);
                if (at == kFailed) return false;
                break;
            case Token::Number:
                at = read_number(at);
                if (at == kFailed) return false;
                break;
            case Token::Literal:
                // literal_at_ lasts between blocks, so "tr" and "ue" in two blocks still make
                // "true". The literal ends with its last letter; in "truex" the "x" is refused as
                // the next structural character.
                if (block[at] != literal_[literal_at_]) return false;
                ++at;
                if (++literal_at_ == literal_.size()) {
                    flush_span(at);
                    if (!end_scalar()) return false;
                }
                break;
            case Token::None: {
                const char c = block[at];
                if (is_space(c)) {
                    ++at;
                    break;
                }
                // Set before the character is read, so that a string's opening quote and a
                // number's first character belong to the span.
                span_from_ = at;
                if (!structural(c)) return false;
                if (token_ != Token::Number) ++at;  // a number reads its first character itself
                break;
            }
        }
    }
    // A token that goes on in the next block has its part in this one captured now, as block_ is
    // replaced by then. White space between tokens lies in no span and is left out of the captured
    // text.
    if (token_ != Token::None) flush_span(block.size());
    return true;
}

bool PackageScanner::structural(char c) {
    switch (expect_) {
        case Expect::Value:
            return begin_value(c);
        case Expect::ValueOrEnd:
            return c == ']' ? end_container(c) : begin_value(c);
        case Expect::KeyOrEnd:
            if (c == '}') return end_container(c);
            [[fallthrough]];
        case Expect::Key: {
            if (c != '"') return false;
            const Role role = frames_.back().role;
            token_ = Token::String;
            is_key_ = true;
            // The key bears the role of its object, so that keys inside a record are captured with
            // it.
            value_role_ = role;
            // Only the keys of the package itself and of its entries are compared with names; the
            // others are checked as strings and dropped.
            use_ = role == Role::Root || role == Role::Entry ? StringUse::Key : StringUse::Skip;
            key_.clear();
            key_overflow_ = false;
            return true;
        }
        case Expect::Colon:
            if (c != ':') return false;
            if (frames_.back().role == Role::Record) capture(":");
            expect_ = Expect::Value;
            return true;
        case Expect::CommaOrEnd:
            if (c == '}' || c == ']') return end_container(c);
            if (c != ',') return false;
            if (frames_.back().role == Role::Record) capture(",");
            // Neither state accepts an end, so a trailing comma as in "[1,]" is refused.
            expect_ = frames_.back().object ? Expect::Key : Expect::Value;
            return true;
        case Expect::Done:
            return false;  // only white space may follow the package
    }
    return false;
}

PackageScanner::Role PackageScanner::member_role(char first, Field& field) {
    field = Field::None;
    const Role parent = frames_.back().role;
    if (parent == Role::Root) {
        // key_ may hold just the start of a key that is too long: with "files" at the end of one
        // block and twenty more letters in the next, it would still read "files".
        if (key_overflow_) return Role::Ignored;
        JsonKind* kind = key_ == "project"         ? &shape_.project
                         : key_ == "nodes"         ? &shape_.nodes
                         : key_ == "relationships" ? &shape_.relationships
                         : key_ == "files"         ? &shape_.files
                                                   : nullptr;
        if (kind == nullptr) return Role::Ignored;
        *kind = kind_of(first);
        // A repeated "files" starts the entries afresh, so the last one counts, even when it is
        // not an array. Content numbers run on and are not used twice.
        if (kind == &shape_.files) {
            if (entries_ != nullptr) entries_->begin_files();
            return first == '[' ? Role::Files : Role::Ignored;
        }
        // Builds a list of members without outer braces, such as "project":{...},"nodes":[...].
        // The key is written here, its value by the captures that follow. It is one of three plain
        // names and needs no escaping.
        if (records_ != nullptr) {
            if (record_members_++ > 0) records_->push_back(',');
            records_->append("\"" + key_ + "\":");
        }
        return Role::Record;
    }
    // An entry's member.
    if (!key_overflow_) {
        field = key_ == "path"            ? Field::Path
                : key_ == "fileName"      ? Field::FileName
                : key_ == "nodeId"        ? Field::NodeId
                : key_ == "isDir"         ? Field::IsDir
                : key_ == "missing"       ? Field::Missing
                : key_ == "modifiedAt"    ? Field::ModifiedAt
                : key_ == "contentBase64" ? Field::Content
                                          : Field::None;
    }
    // Cleared before the value is read, so that the last of repeated keys wins whatever its type:
    // a "path" of "a" followed by a "path" of 5 leaves no path.
    reset_field(field);
    if (field == Field::NodeId && first == '[') return Role::NodeId;
    // What a script makes of an object in a text. Its members are then ignored.
    if (field == Field::NodeId && first == '{') entry_.node_id_name.append("[object Object]");
    return Role::Ignored;
}

// entry_ is used again for each object in the files array, so a field left out here would carry
// over from the entry before. Without a nodeId the name stays "file-undefined".
void PackageScanner::start_entry() {
    entry_.object = true;
    entry_.path.clear();
    entry_.file_name.clear();
    entry_.node_id.reset();
    name_node_id("undefined");
    entry_.is_dir = false;
    entry_.missing = false;
    entry_.modified_at.reset();
    entry_.content.reset();
}

void PackageScanner::name_node_id(std::string_view text) {
    entry_.node_id_name.clear();
    entry_.node_id_name.append("file-");
    entry_.node_id_name.append(text);
}

void PackageScanner::reset_field(Field field) {
    switch (field) {
        case Field::Path:
            entry_.path.clear();
            break;
        case Field::FileName:
            entry_.file_name.clear();
            break;
        case Field::NodeId:
            entry_.node_id.reset();
            // Leaves "file-" for the value to be added to: the string "n7" makes "file-n7".
            name_node_id("");
            break;
        case Field::IsDir:
            entry_.is_dir = false;
            break;
        case Field::Missing:
            entry_.missing = false;
            break;
        case Field::ModifiedAt:
            entry_.modified_at.reset();
            break;
        case Field::Content:
            entry_.content.reset();
            break;
        case Field::None:
        case Field::NodeIdElement:
            break;
    }
}

bool PackageScanner::begin_value(char c) {
    Field field = Field::None;
    Role role = Role::Ignored;
    if (frames_.empty()) {
        if (c != '{') return false;  // a package is an object
        role = Role::Root;
    } else {
        Frame& parent = frames_.back();
        // Read before the flag is cleared, as the array case below needs it to place its commas.
        const bool first = parent.empty;
        parent.empty = false;
        switch (parent.role) {
            case Role::Root:
            case Role::Entry:
                role = member_role(c, field);
                break;
            case Role::Record:
                role = Role::Record;
                break;
            case Role::Files:
                if (c == '{') {
                    role = Role::Entry;
                    start_entry();
                } else if (entries_ != nullptr) {
                    // An element that is no object is reported at once, before its value is read;
                    // the value itself is then only checked.
                    ScannedEntry odd;
                    odd.object = false;
                    if (!entries_->entry(odd)) return false;
                }
                break;
            case Role::NodeId:
                // An array in a text: its elements joined by commas, null as nothing.
                if (!first) entry_.node_id_name.append(",");
                if (c == '[') {
                    role = Role::NodeId;
                } else if (c == '{') {
                    entry_.node_id_name.append("[object Object]");
                } else {
                    field = Field::NodeIdElement;
                }
                break;
            case Role::Ignored:
                break;
        }
    }
    // Set before the token starts, since read_number and end_scalar go by field_, perhaps some
    // blocks later.
    value_role_ = role;
    field_ = field;
    switch (c) {
        case '{':
        case '[':
            // Bounds the growth of frames_, whatever the package holds.
            if (frames_.size() >= kMaxPackageNesting) return false;
            frames_.push_back(Frame{c == '{', role});
            if (role == Role::Record) capture(std::string_view(&c, 1));
            expect_ = c == '{' ? Expect::KeyOrEnd : Expect::ValueOrEnd;
            return true;
        case '"':
            token_ = Token::String;
            use_ = StringUse::Skip;
            if (field == Field::Path || field == Field::FileName) {
                kept_ = field == Field::Path ? &entry_.path : &entry_.file_name;
                use_ = StringUse::Keep;
            } else if (field == Field::NodeId || field == Field::NodeIdElement) {
                kept_ = &entry_.node_id_name;
                use_ = StringUse::Keep;
            } else if (field == Field::Content) {
                // The entry keeps the number under which the sink receives this text. A second
                // contentBase64 in the same entry takes a new number, and the entry keeps the
                // later one.
                entry_.content = next_content_;
                use_ = StringUse::Content;
                return contents_.begin(next_content_++);
            }
            return true;
        case 't':
        case 'f':
        case 'n':
            token_ = Token::Literal;
            literal_ = c == 't' ? "true" : c == 'f' ? "false" : "null";
            // The first letter has matched already, and feed steps over it.
            literal_at_ = 1;
            return true;
        default:
            if (c != '-' && (c < '0' || c > '9')) return false;
            token_ = Token::Number;
            number_state_ = 0;
            number_.clear();
            return true;
    }
}

// A frame is always open here: the states that accept an end are only set while one is, and
// after_value sets Done once the last is closed.
bool PackageScanner::end_container(char c) {
    const Frame frame = frames_.back();
    // Refuses an end of the other kind, as in "[}".
    if (frame.object != (c == '}')) return false;
    frames_.pop_back();
    if (frame.role == Role::Record) capture(std::string_view(&c, 1));
    if (frame.role == Role::Entry && entries_ != nullptr) {
        // The texts are finished before the handler reads them. entry_ is cleared for the next
        // entry, so the handler must copy what it keeps.
        entry_.path.finish();
        entry_.file_name.finish();
        entry_.node_id_name.finish();
        if (!entries_->entry(entry_)) return false;
    }
    after_value();
    return true;
}

void PackageScanner::after_value() { expect_ = frames_.empty() ? Expect::Done : Expect::CommaOrEnd; }

bool PackageScanner::end_scalar() {
    const Token token = token_;
    token_ = Token::None;
    if (token == Token::Number && takes_number(field_)) {
        const double value = number_.value();
        if (field_ == Field::NodeId) {
            // Only a number sets node_id; other values of nodeId shape the name alone. 12 gives
            // the id 12 and "file-12".
            entry_.node_id = value;
            name_node_id(number_text(value));
        } else if (field_ == Field::NodeIdElement) {
            entry_.node_id_name.append(number_text(value));
        } else if (field_ == Field::ModifiedAt) {
            entry_.modified_at = value;
        }
    } else if (token == Token::Literal) {
        // A null nodeId is named "file-null", whereas a null inside an array adds nothing.
        if (field_ == Field::NodeId) name_node_id(literal_);
        if (field_ == Field::NodeIdElement && literal_ != "null") entry_.node_id_name.append(literal_);
        // Only the literal true sets the flag; 1 or the string "true" leaves it false, as
        // reset_field set it.
        if (field_ == Field::IsDir) entry_.is_dir = literal_ == "true";
        if (field_ == Field::Missing) entry_.missing = literal_ == "true";
    }
    after_value();
    return true;
}

// Passes the text on in runs between escapes: for ab\ncd it hands over "ab", then the line feed,
// then "cd". Returns the position after the closing quote, or the block's size when the string
// goes on.
std::size_t PackageScanner::read_string(std::size_t at) {
    std::size_t run = at;  // the start of the characters taken as they are
    while (at < block_.size()) {
        const auto byte = static_cast<unsigned char>(block_[at]);
        // Comes first, as the byte after a backslash may be a quote that does not end the string.
        if (escape_ != 0) {
            if (!escape_byte(block_[at])) return kFailed;
            run = ++at;
            continue;
        }
        // A character of several bytes may be cut at a block's edge; utf8_ remembers how far it
        // got, and its bytes stay part of the run.
        if (utf8_.open()) {
            if (!utf8_.take(byte)) return kFailed;
            ++at;
            continue;
        }
        if (high_surrogate_ != 0 && byte != '\\') return kFailed;  // a high surrogate alone
        at += plain_ascii_run(block_.substr(at));
        if (at == block_.size()) break;
        const auto stop = static_cast<unsigned char>(block_[at]);
        if (stop >= 0x80) {
            if (!utf8_.take(stop)) return kFailed;
            ++at;
            continue;
        }
        // Handed over before the escape is read, so that the text keeps its order.
        if (!string_run(block_.substr(run, at - run))) return kFailed;
        if (stop == '"') {
            flush_span(at + 1);
            return end_string() ? at + 1 : kFailed;
        }
        // Base64 has no escapes; one would change what the text means.
        if (stop != '\\' || use_ == StringUse::Content) return kFailed;  // a control character
        escape_ = 1;
        run = ++at;
    }
    // The rest of this block must go now, as the run cannot reach into the next one.
    return string_run(block_.substr(run, at - run)) ? at : kFailed;
}

bool PackageScanner::string_run(std::string_view run) {
    switch (use_) {
        case StringUse::Key:
            // Sixteen bytes still fit; the longest names looked for have thirteen. Once set, the
            // overflow flag decides, whatever key_ holds.
            if (key_.size() + run.size() > kKeptKey) {
                key_overflow_ = true;
            } else {
                key_.append(run);
            }
            return true;
        case StringUse::Keep:
            kept_->append(run);
            return true;
        case StringUse::Content:
            return run.empty() || contents_.piece(run);
        case StringUse::Skip:
            return true;
    }
    return true;
}

bool PackageScanner::escape_byte(char c) {
    if (escape_ == 1) {
        if (high_surrogate_ != 0 && c != 'u') return false;
        escape_ = 0;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                return keep_code_point(static_cast<unsigned char>(c));
            case 'b':
                return keep_code_point('\b');
            case 'f':
                return keep_code_point('\f');
            case 'n':
                return keep_code_point('\n');
            case 'r':
                return keep_code_point('\r');
            case 't':
                return keep_code_point('\t');
            case 'u':
                escape_ = 2;
                unit_ = 0;
                return true;
            default:
                return false;
        }
    }
    const int digit = hex_value(c);
    if (digit < 0) return false;
    unit_ = unit_ << 4 | static_cast<std::uint32_t>(digit);
    // Counts from 2 to 6, one for each hex digit, also when they are spread over two blocks.
    if (++escape_ < 6) return true;
    escape_ = 0;
    const bool high = unit_ >= 0xD800 && unit_ <= 0xDBFF;
    const bool low = unit_ >= 0xDC00 && unit_ <= 0xDFFF;
    if (high_surrogate_ != 0) {
        if (!low) return false;
        const std::uint32_t code = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit_ - 0xDC00);
        high_surrogate_ = 0;
        return keep_code_point(code);
    }
    if (high) {
        // Held until the next escape brings the low half. Zero can mean "none", as no high
        // surrogate is zero.
        high_surrogate_ = unit_;
        return true;
    }
    // A low surrogate alone stands for no character; such a text is refused, as UTF-8 cannot hold it.
    return !low && keep_code_point(unit_);
}

bool PackageScanner::keep_code_point(std::uint32_t code) {
    if (use_ == StringUse::Keep) {
        std::string bytes;
        append_utf8(bytes, code);
        kept_->append(bytes);
    } else if (use_ == StringUse::Key) {
        std::string bytes;
        append_utf8(bytes, code);
        // Goes through string_run so that escaped characters count towards the key's limit too; a
        // key written with escapes matches like a plain one.
        return string_run(bytes);
    }
    return true;
}

bool PackageScanner::end_string() {
    token_ = Token::None;
    // The sink has the last word on its text once the closing quote is reached.
    if (use_ == StringUse::Content && !contents_.end()) return false;
    if (is_key_) {
        is_key_ = false;
        expect_ = Expect::Colon;
        return true;
    }
    after_value();
    return true;
}

// A number has no closing character: it ends at the first one it cannot take, which is left for
// feed to read, such as the comma in "12,". At a block's end it stays open, so "12" and "3," in
// two blocks make 123.
std::size_t PackageScanner::read_number(std::size_t at) {
    const bool keep = takes_number(field_);
    while (at < block_.size()) {
        const int next = number_step(number_state_, block_[at]);
        if (next < 0) {
            if (!number_complete(number_state_)) return kFailed;
            flush_span(at);
            return end_scalar() ? at : kFailed;
        }
        number_state_ = next;
        if (keep) number_.take(block_[at]);
        ++at;
    }
    return at;
}

}  // namespace quillory::app
