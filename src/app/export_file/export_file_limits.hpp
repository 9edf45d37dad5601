// How much of the temporary folder the export files may take: a ceiling on their bytes together,
// above anything a real export needs, and room that must stay free for everything else there.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>

namespace quillory::app {

namespace export_file_bounds {

// The largest image the interface draws: the web view makes no canvas of more than 16384 x 16384
// pixels, and no side is longer than 1,000,000 pixels.
inline constexpr std::uint64_t kImagePixels = std::uint64_t{16384} * 16384;
inline constexpr std::uint64_t kImageRows = 1'000'000;
// Its encoded streams: four bytes a pixel at most (a PNG's RGBA, or a PDF's RGB stream and its alpha
// stream), one filter byte a row in each of at most two streams, and deflate's stored blocks at
// worst (5 bytes a 64 KiB block). The zlib and PNG framing of each band (some tens of bytes, for a
// few thousand bands at most) fits many times over in the margin of 1/8 GiB that rounds this up to
// 1.125 GiB.
inline constexpr std::uint64_t kImageStreamBytes = (std::uint64_t{9} << 30) / 8;
static_assert(kImageStreamBytes > 4 * kImagePixels + 2 * kImageRows + (4 * kImagePixels) / 65535 * 5 + 32 * 65536);
// The text of a document beside its streams is one string of the page, which the engine ends at
// 2^31 - 1 characters (one byte each).
inline constexpr std::uint64_t kDocumentTextBytes = (std::uint64_t{1} << 31) - 1;
// The most an export holds at once is its image's streams and the document that copies them:
// the report (streams + streams + text) is the largest; an SVG (streams + their Base64 text, 4/3 of
// them) and an image PDF (streams twice) stay below it. About 4.25 GiB.
inline constexpr std::uint64_t kLargestExportBytes = 2 * kImageStreamBytes + kDocumentTextBytes;
static_assert(kImageStreamBytes + kImageStreamBytes / 3 * 4 + 4 < kLargestExportBytes);

}  // namespace export_file_bounds

struct ExportFileLimits {
    // Bytes of every open export file together.
    std::uint64_t total_bytes = export_file_bounds::kLargestExportBytes;
    // Bytes left free in the temporary folder's file system after any append (others write there too,
    // and on a tmpfs it is memory).
    std::uint64_t free_reserve = std::uint64_t{256} << 20;
    // Bytes free to the program in `folder`'s file system, or errno; statvfs unless given.
    std::function<std::expected<std::uint64_t, int>(const std::filesystem::path& folder)> free_bytes;
};

// The free bytes statvfs reports for unprivileged use, or errno.
std::expected<std::uint64_t, int> available_bytes(const std::filesystem::path& folder);

}  // namespace quillory::app
