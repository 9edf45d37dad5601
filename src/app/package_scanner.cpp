/*
 * Walks JSON text with a four-state machine, copying it to the skeleton while the strings found at
 * the content key go to the sink. Outside strings each character is handled alone: brackets push
 * and pop the container stack, and a colon after the key starts the wait for an opening quote.
 * Inside strings whole runs are taken at once. Progress sits in members, so a block may end
 * anywhere, even within a key or an escape, but blocks must come in file order.
 */
#include "app/package_scanner.hpp"

#include <charconv>
#include <cstring>

#include <sodium.h>

namespace quillory::app {

namespace {

constexpr std::string_view kContentKey = "contentBase64";
// Enough of a string to compare it with the key.
constexpr std::size_t kKeptString = kContentKey.size() + 1;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

PackageScanner::PackageScanner(std::string* skeleton, ContentSink& sink) : skeleton_(skeleton), sink_(sink) {
    unsigned char token[12];
    // 12 random bytes give 24 hex digits; `hex` has one more place for the closing NUL.
    randombytes_buf(token, sizeof token);
    char hex[sizeof token * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, token, sizeof token);
    marker_ = "#" + std::string(hex) + "#";
}

std::optional<std::size_t> PackageScanner::marked_ordinal(std::string_view text) const {
    if (!text.starts_with(marker_)) return std::nullopt;
    text.remove_prefix(marker_.size());
    std::size_t ordinal = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ordinal);
    // The number must run to the end of the text and name a content already read: after two
    // contents, 0 and 1 pass, while 2 or "1x" do not.
    if (error != std::errc() || end != text.data() + text.size() || ordinal >= contents_) return std::nullopt;
    return ordinal;
}

// The value of the key in an object of an array in the root object: a files entry.
bool PackageScanner::at_content_key() const { return containers_ == "{[{" && last_string_ == kContentKey; }

bool PackageScanner::outside(char c) {
    // The opening quote is not kept here: feed() writes the marker with both its quotes once the
    // content ends.
    if (awaiting_content_ && c == '"') {
        awaiting_content_ = false;
        state_ = State::Content;
        return sink_.begin(contents_);
    }
    // Space after the colon keeps the wait; null, a digit or a bracket ends it, so a later string
    // is not taken for content.
    if (!is_space(c)) awaiting_content_ = false;
    switch (c) {
        case '"':
            state_ = State::String;
            last_string_.clear();
            break;
        case ':':
            awaiting_content_ = at_content_key();
            break;
        case '{':
        case '[':
            containers_.push_back(c);
            break;
        case '}':
        case ']':
            if (containers_.empty()) return false;
            containers_.pop_back();
            break;
        default:
            break;
    }
    const char text[1] = {c};
    keep(std::string_view(text, 1));
    return true;
}

bool PackageScanner::feed(std::string_view block) {
    std::size_t at = 0;
    while (at < block.size()) {
        switch (state_) {
            case State::Content: {
                const std::string_view rest = block.substr(at);
                const auto* quote = static_cast<const char*>(std::memchr(rest.data(), '"', rest.size()));
                const std::size_t length = quote != nullptr ? static_cast<std::size_t>(quote - rest.data()) : rest.size();
                const std::string_view text = rest.substr(0, length);
                // Base64 has no escapes; one here would change what the text means.
                if (std::memchr(text.data(), '\\', text.size()) != nullptr) return false;
                if (!text.empty() && !sink_.piece(text)) return false;
                at += length;
                if (quote != nullptr) {
                    if (!sink_.end()) return false;
                    // The count rises only now, so the marker carries the ordinal that begin() was
                    // given.
                    keep("\"" + marker_ + std::to_string(contents_++) + "\"");
                    state_ = State::Outside;
                    ++at;
                }
                break;
            }
            case State::String: {
                std::size_t end = at;
                while (end < block.size() && block[end] != '"' && block[end] != '\\') ++end;
                const std::string_view text = block.substr(at, end - at);
                // Keeps 14 characters, one more than the key has, so "contentBase64x" does not
                // match it.
                if (last_string_.size() < kKeptString) {
                    last_string_.append(text.substr(0, kKeptString - last_string_.size()));
                }
                keep(text);
                at = end;
                if (at < block.size()) {
                    keep(block.substr(at, 1));
                    state_ = block[at] == '"' ? State::Outside : State::Escape;
                    // An escaped key is not taken for the content key.
                    if (state_ == State::Escape) last_string_.assign(kKeptString, '\\');
                    ++at;
                }
                break;
            }
            // The character after a backslash is kept without a look at it, so an escaped quote
            // does not end the string.
            case State::Escape:
                keep(block.substr(at, 1));
                state_ = State::String;
                ++at;
                break;
            case State::Outside:
                if (!outside(block[at])) return false;
                ++at;
                break;
        }
    }
    return true;
}

}  // namespace quillory::app
