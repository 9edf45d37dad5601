/*
 * Looks up requests in a small compressed file table and checks which file answers, what its bytes
 * are once decompressed, and which content type it gets. BuiltinTable compresses plain text and
 * keeps the storage behind the entries; most lookups share the constant kTable. The tests move
 * from choosing a file, through serving it, to the cases where nothing can be served.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/builtin_files.hpp"

namespace quillory::host {
namespace {

// A table like the generated one, from plain text contents.
class BuiltinTable {
public:
    // Works in two passes: the first compresses every text and stores path, bytes and plain length
    // at the same index, the second builds the entries. Building them in the first pass would let
    // them refer to elements that move when the vectors grow.
    BuiltinTable(std::initializer_list<std::pair<std::string, std::string>> files) {
        for (const auto& [path, text] : files) {
            std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
            std::size_t size = out.size();
            EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                              reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
            out.resize(size);
            paths_.push_back(path);
            data_.push_back(std::move(out));
            sizes_.push_back(text.size());
        }
        for (std::size_t i = 0; i < paths_.size(); ++i) entries_.push_back({paths_[i], data_[i], sizes_[i]});
    }
    // The span refers to entries_, so this object must outlive it.
    std::span<const BuiltinFile> table() const { return entries_; }

private:
    std::vector<std::string> paths_;
    std::vector<std::vector<unsigned char>> data_;
    std::vector<std::size_t> sizes_;
    std::vector<BuiltinFile> entries_;
};

// Sorted by path, as the generator writes it.
const BuiltinTable kTable{
    {"/assets/index-abc.js", "console.log(1)"},
    {"/assets/index-def.css", "body{}"},
    {"/docs.html", "<p>docs</p>"},
    {"/guide/index.html", "<p>guide</p>"},
    {"/index.html", "<div id=root></div>"},
    {"/quillory.svg", "<svg/>"},
};

TEST(BuiltinFiles, LookupTriesThePathThenHtmlThenIndexThenTheEntryPage) {
    const struct {
        const char* request;
        const char* served;
    } cases[] = {
        {"/assets/index-abc.js", "/assets/index-abc.js"},
        {"/assets/index-abc.js/", "/assets/index-abc.js"},  // one trailing slash removed
        {"/docs", "/docs.html"},
        {"/guide", "/guide/index.html"},
        {"/guide/", "/guide/index.html"},
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/no/such/file.png", "/index.html"},  // the interface is a single page
        {"/assets/index-abc.js//", "/index.html"},  // only one slash is removed
        {"/DOCS", "/index.html"},  // paths are case-sensitive
    };
    // The first candidate found wins. For "/guide/" the slash is removed, "/guide" and
    // "/guide.html" are not in the table, and "/guide/index.html" is served.
    for (const auto& c : cases) {
        const auto* file = find_builtin_file(kTable.table(), c.request);
        ASSERT_NE(file, nullptr) << c.request;
        EXPECT_EQ(file->path, c.served) << c.request;
    }
}

TEST(BuiltinFiles, ServesDecompressedBytesWithTheServedFilesType) {
    // The request ends in a slash and so has no usable extension of its own; the type has to come
    // from the path of the file that was found.
    const auto script = serve_builtin_file(kTable.table(), "/assets/index-abc.js/");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->bytes, "console.log(1)");
    EXPECT_EQ(script->content_type, "text/javascript");
    const auto fallback = serve_builtin_file(kTable.table(), "/board/42");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->path, "/index.html");
    EXPECT_EQ(fallback->bytes, "<div id=root></div>");
    EXPECT_EQ(fallback->content_type, "text/html");
}

TEST(BuiltinFiles, NothingWithoutAnEntryPageOrWithDamagedData) {
    // With no /index.html the last fallback fails too, so an unknown path gives nothing, while an
    // exact match is still served.
    const BuiltinTable without_entry{{"/app.js", "x"}};
    EXPECT_FALSE(serve_builtin_file(without_entry.table(), "/missing"));
    EXPECT_TRUE(serve_builtin_file(without_entry.table(), "/app.js"));

    // The path is found here, so the failure comes from the bytes, which do not decompress to the
    // declared 10.
    const unsigned char garbage[] = {1, 2, 3, 4};
    const BuiltinFile damaged[] = {{"/index.html", garbage, 10}};
    EXPECT_FALSE(serve_builtin_file(damaged, "/index.html"));
}

TEST(BuiltinFiles, ContentTypesByExtension) {
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"/index.html", "text/html"},
        {"/assets/a.js", "text/javascript"},
        {"/assets/a.mjs", "text/javascript"},
        {"/assets/a.css", "text/css"},
        {"/quillory.svg", "image/svg+xml"},
        {"/logo.PNG", "image/png"},
        {"/fonts/x.woff2", "font/woff2"},
        {"/data.json", "application/json"},
        {"/LICENSE", "application/octet-stream"},
        {"/dir.d/file", "application/octet-stream"},
        {"/archive.bin", "application/octet-stream"},
    };
    // The extension is compared without regard to case, as "/logo.PNG" shows, and only the last
    // path segment counts: the dot in "/dir.d/file" belongs to a folder, so the general binary
    // type is used.
    for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace quillory::host
