#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "app/package_import/base64_stream.hpp"
#include "base64_test_text.hpp"

namespace quillory::app {
namespace {

bool feed_all(Base64Stream& stream, const std::string& text, std::size_t piece, const Base64Stream::Sink& sink) {
    stream.reset();
    for (std::size_t at = 0; at < text.size(); at += piece) {
        if (!stream.feed(std::string_view(text).substr(at, piece), sink)) return false;
    }
    return stream.finish(sink);
}

// Decodes `text` fed in pieces of `piece` characters; none when it is refused. Checking it without
// decoding must come to the same verdict.
std::optional<std::string> decode(const std::string& text, std::size_t piece) {
    Base64Stream stream;
    std::string bytes;
    const Base64Stream::Sink sink = [&](std::span<const std::uint8_t> decoded) {
        bytes.append(reinterpret_cast<const char*>(decoded.data()), decoded.size());
        return true;
    };
    const bool decoded = feed_all(stream, text, piece, sink);
    EXPECT_EQ(feed_all(stream, text, piece, {}), decoded) << "checking alone differs for " << text.substr(0, 16);
    if (!decoded) return std::nullopt;
    return bytes;
}

TEST(Base64Stream, DecodesTextsOfEveryPaddingInPiecesOfAnyLength) {
    std::string large(9 * 1024 * 1024 + 2, '\0');  // longer than a decoding block, two bytes in the last group
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 13 + i / 4093);
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"), large}) {
        const std::string text = encoded(bytes);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20, text.size() + 1}) {
            if (bytes.size() > 3 && piece < 3) continue;  // a character at a time would take long
            EXPECT_EQ(decode(text, piece), bytes) << bytes.size() << " bytes in pieces of " << piece;
        }
    }
}

TEST(Base64Stream, RefusesAnythingButStrictStandardBase64) {
    const std::string long_valid = encoded(std::string(5 * 1024 * 1024, 'x'));
    for (const std::string& text : {std::string("aGk"), std::string("aGk=aGk="), std::string("aGl="),
                                    std::string("aR=="), std::string("aGk=\n"), std::string("a-k="), std::string("a_k="),
                                    std::string("===="), std::string("aG==")}) {
        EXPECT_EQ(decode(text, 2), std::nullopt) << text;
    }
    // Each character next to a range of the alphabet, early and late in a text that is checked many
    // characters at once.
    const std::string valid = encoded(std::string(96, 'q'));
    for (const char outside : {'@', '[', '`', '{', ':', '.', '*', '\x80', '\xC1', '\xFF', '\0', ' '}) {
        for (const std::size_t at : {std::size_t{1}, std::size_t{37}, valid.size() - 6}) {
            std::string text = valid;
            text[at] = outside;
            EXPECT_EQ(decode(text, 64), std::nullopt) << static_cast<int>(outside) << " at " << at;
        }
    }
    // Padding in the middle of a text longer than a decoding block.
    EXPECT_EQ(decode("aGk=" + long_valid, 1 << 20), std::nullopt);
    EXPECT_EQ(decode(long_valid.substr(0, long_valid.size() - 1), 1 << 20), std::nullopt);
}

}  // namespace
}  // namespace quillory::app
