/*
 * Resolves a request path to a table entry, decompresses that entry into memory and derives its
 * content type from the extension. Lookup is a binary search, so the table must be sorted by path.
 * Nothing is cached: each call that serves a file decompresses it again.
 */
#include "host/builtin_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace quillory::host {
namespace {

constexpr std::string_view kEntryPage = "/index.html";

const BuiltinFile* find_exact(std::span<const BuiltinFile> table, std::string_view path) {
    const auto it = std::ranges::lower_bound(table, path, {}, &BuiltinFile::path);
    // lower_bound gives the first path not less than the wanted one, which may be a different
    // path, hence the comparison. The pointer refers into the table's own storage.
    return it != table.end() && it->path == path ? &*it : nullptr;
}

}  // namespace

const BuiltinFile* find_builtin_file(std::span<const BuiltinFile> table, std::string_view request_path) {
    std::string path(request_path);
    // "/" becomes an empty string, whose third form below is "/index.html"; "/docs/" tries
    // "/docs", "/docs.html" and "/docs/index.html".
    if (path.ends_with('/')) path.pop_back();
    for (const auto& candidate : {path, path + ".html", path + "/index.html"}) {
        if (const auto* file = find_exact(table, candidate)) return file;
    }
    return find_exact(table, kEntryPage);
}

std::optional<ServedFile> serve_builtin_file(std::span<const BuiltinFile> table, std::string_view request_path) {
    const auto* file = find_builtin_file(table, request_path);
    if (file == nullptr) return std::nullopt;
    // The type follows the matched path and not the request, so "/docs" answered by "/docs.html"
    // is text/html. The buffer gets its full size here because the one-shot decoder cannot grow
    // it.
    ServedFile served{std::string(file->path), std::string(file->size, '\0'), content_type_for(file->path)};
    // Passed in as the buffer's capacity and overwritten with the number of bytes decoded.
    std::size_t decoded_size = served.bytes.size();
    const auto result = BrotliDecoderDecompress(file->compressed.size(), file->compressed.data(), &decoded_size,
                                                reinterpret_cast<uint8_t*>(served.bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file->size) return std::nullopt;
    return served;
}

std::string_view content_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain"},
    }};
    // Only the last segment is searched for a dot, so "/v1.2/readme" has no extension and gets the
    // fallback type.
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string extension(name.substr(dot));
        // Lets ".PNG" match ".png"; the unsigned char parameter keeps tolower defined for bytes
        // above 127.
        std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const auto& [known, type] : kTypes) {
            if (known == extension) return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace quillory::host
