// A path of a files entry (its recorded path, its file name, or "file-" and its node id) built a
// piece at a time as the scan decodes it, kept as its segments joined by "/": empty segments are
// dropped as they come, and a path written on Windows (a drive letter and ":\", or "\\" at the start)
// is split at "\" too. It never grows past its limit: past it the text is let go and the path is
// marked too long, so that a hostile package costs no more than the limit however long its text is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillory::app {

class PackagePathText {
public:
    explicit PackagePathText(std::size_t limit) : limit_(limit) {}

    // Empty again, as if no text had been given.
    void clear();
    void append(std::string_view text);
    // The text is whole: a short text is judged for its Windows form now.
    void finish();

    // Whether any text was given since clear(), even one of separators only.
    bool any() const { return given_; }
    // Whether the joined path grew past the limit.
    bool too_long() const { return too_long_; }
    // The segments joined by "/", once finished; empty when too long.
    std::string_view joined() const { return joined_; }

private:
    enum class Form : unsigned char { Undecided, Posix, Windows };
    void decide(bool whole);
    void put(std::string_view text);

    std::size_t limit_;
    Form form_ = Form::Undecided;
    std::string start_;  // the first bytes, until the form is known
    std::string joined_;
    bool given_ = false;
    bool separator_due_ = false;  // a separator came after a segment: "/" goes before the next one
    bool too_long_ = false;
};

}  // namespace quillory::app
