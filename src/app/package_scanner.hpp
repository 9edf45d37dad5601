// One pass over the text of a project package that holds no file's Base64: the text goes to a
// "skeleton" in which each "contentBase64" string of a files entry is replaced by a marker string
// holding its ordinal (0, 1, …), and the characters of those strings go to a sink in pieces as they
// are read. The skeleton is small enough to parse whole; the Base64 never is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::app {

// Where the Base64 texts go; any false answer ends the scan.
class ContentSink {
public:
    virtual ~ContentSink() = default;
    virtual bool begin(std::size_t ordinal) = 0;
    virtual bool piece(std::string_view base64) = 0;
    virtual bool end() = 0;
};

class PackageScanner {
public:
    // `skeleton` may be null when only the contents matter.
    PackageScanner(std::string* skeleton, ContentSink& sink);

    // The ordinal of a marker this scanner wrote, or none for any other string. Markers carry a
    // random token of the scan, so that a package cannot forge one (as the value of a key written
    // with escapes, which the scan does not take for the content key).
    std::optional<std::size_t> marked_ordinal(std::string_view text) const;

    // Takes the next block of the file; false when the sink refused or the text cannot be a package
    // (a bracket closed that was never opened, an escape inside a Base64 text).
    bool feed(std::string_view block);
    // False when the text ended inside a string.
    bool finish() const { return state_ == State::Outside; }

private:
    enum class State { Outside, String, Escape, Content };

    void keep(std::string_view text) {
        if (skeleton_ != nullptr) skeleton_->append(text);
    }
    bool outside(char c);
    bool at_content_key() const;

    std::string* skeleton_;
    ContentSink& sink_;
    State state_ = State::Outside;
    std::string containers_;   // "{" and "[" of the open containers, outermost first
    std::string last_string_;  // the start of the string read last, to tell the key "contentBase64"
    bool awaiting_content_ = false;
    std::size_t contents_ = 0;
    std::string marker_;  // "#<token>#": the start of every marker
};

}  // namespace quillory::app
