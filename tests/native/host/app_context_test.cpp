/*
 * Compresses small pages with Brotli, offers them to build_context_on_thread as a table of
 * built-in files, and checks both outcomes: a filled context when /index.html can be read, and a
 * BuildFailed error with a fixed message when it cannot.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app_context.hpp"

namespace quillory::host {
namespace {

std::vector<unsigned char> compressed(const std::string& text) {
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    // The size is the capacity going in and the compressed length coming out, so the buffer must
    // be cut to it afterwards or unused bytes would follow the stream.
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                          reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

TEST(AppContext, BuiltOnItsThreadWhenTheEntryPageIsReadable) {
    const auto page = compressed("<div id=root></div>");
    const BuiltinFile files[] = {{"/index.html", page, 19}};
    const unsigned char icon[] = {1, 2, 3};
    const auto context = build_context_on_thread(files, icon);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->files.size(), 1u);
    EXPECT_EQ(context->window_icon_png.size(), 3u);
}

TEST(AppContext, FailsWithoutAReadableEntryPage) {
    const auto script = compressed("x");
    const BuiltinFile without_page[] = {{"/app.js", script, 1}};
    // The path is present, but its data expands to the single byte "x" instead of the 99 declared.
    const BuiltinFile damaged_page[] = {{"/index.html", script, 99}};
    for (auto files : {std::span<const BuiltinFile>(without_page), std::span<const BuiltinFile>(damaged_page)}) {
        const auto context = build_context_on_thread(files, {});
        ASSERT_FALSE(context);
        EXPECT_EQ(context.error().kind, ContextFailure::Kind::BuildFailed);
        EXPECT_EQ(context.error().message, "the built-in files hold no readable /index.html");
    }
}

}  // namespace
}  // namespace quillory::host
