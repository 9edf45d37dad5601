// The native floor of the large PNG export: the least work that turning a board image's pixels into
// a compressed file takes.
//   png_floor <png> <output>  reads the pixels of an 8-bit RGBA PNG (not timed), then compresses its
//                             rows with zlib at level 1 on one thread, writes them to <output> and
//                             puts the file on disk
// Prints the elapsed milliseconds of the compression and the write.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "floor_io.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t big_endian(const unsigned char* at) {
    // Each byte is widened before its shift, because 128 or more shifted by 24 would not fit an
    // int. The bytes 0, 0, 3, 32 give 800.
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// Picks the neighbour nearest to left + up - up_left; ties go to left, then up. For 10, 20 and 12
// the estimate is 18, the distances are 8, 2 and 6, and up (20) is returned.
int paeth(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int a = std::abs(estimate - left), b = std::abs(estimate - up), c = std::abs(estimate - up_left);
    return a <= b && a <= c ? left : b <= c ? up : up_left;
}

// The image's rows, each led by the filter byte 0 (no filter): the samples the floor compresses.
bool read_rows(const char* file, Bytes& rows) {
    std::ifstream in(file, std::ios::binary);
    const Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The signature (8 bytes) and the IHDR chunk (25) make 33, so the fixed offsets used here and
    // below exist. Depth 8 and colour type 6 mean four one-byte samples per pixel, on which the
    // stride relies.
    if (png.size() < 33 || png[25] != 6 || png[24] != 8) return false;
    const std::size_t width = big_endian(&png[16]);
    const std::size_t height = big_endian(&png[20]);
    Bytes compressed;
    // Chunks follow the 8-byte signature, each with 12 bytes of length, type and checksum besides
    // its data: IHDR with 13 data bytes leads from 8 to 33.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = big_endian(&png[at]);
        // One zlib stream may be split over several IDAT chunks at any byte, so the parts are
        // joined before they are inflated.
        if (std::equal(&png[at + 4], &png[at + 8], "IDAT")) compressed.insert(compressed.end(), &png[at + 8], &png[at + 8 + length]);
        at += length + 12;
    }
    const std::size_t stride = width * 4;
    Bytes filtered((stride + 1) * height);
    uLongf size = filtered.size();
    if (uncompress(filtered.data(), &size, compressed.data(), compressed.size()) != Z_OK || size != filtered.size()) return false;
    // The zeros also supply each row's filter byte, which the loop below leaves alone because it
    // writes from out[1] on.
    rows.assign(filtered.size(), 0);
    for (std::size_t y = 0; y < height; ++y) {
        const unsigned char* line = &filtered[y * (stride + 1)];
        unsigned char* out = &rows[y * (stride + 1)];
        // Prediction works on restored samples, so up points into rows, not into filtered, and the
        // rows must be rebuilt from top to bottom.
        const unsigned char* up = y > 0 ? out - (stride + 1) : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            const int left = i >= 4 ? out[1 + i - 4] : 0;
            const int above = up ? up[1 + i] : 0;
            const int above_left = up && i >= 4 ? up[1 + i - 4] : 0;
            // Indexed by the row's filter byte: none, left, up, average, Paeth. The sum wraps at
            // 256: a stored 250 with filter 1 and a left of 10 makes 260, kept as 4.
            const int predicted[] = {0, left, above, (left + above) / 2, paeth(left, above, above_left)};
            if (line[0] > 4) return false;
            out[1 + i] = static_cast<unsigned char>(line[1 + i] + predicted[line[0]]);
        }
    }
    return true;
}

using quillory::bench::write_all;

bool compress_and_write(const Bytes& rows, const char* output) {
    const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return false;
    z_stream stream{};
    if (deflateInit(&stream, 1) != Z_OK) return false;
    Bytes block(1 << 20);
    stream.next_in = const_cast<unsigned char*>(rows.data());
    stream.avail_in = 0;
    std::size_t given = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && given < rows.size()) {
            // avail_in is a 32-bit count, so the rows are handed over in pieces of at most 1 GiB.
            const std::size_t piece = std::min<std::size_t>(rows.size() - given, 1 << 30);
            stream.next_in = const_cast<unsigned char*>(rows.data() + given);
            stream.avail_in = static_cast<uInt>(piece);
            given += piece;
        }
        stream.next_out = block.data();
        stream.avail_out = static_cast<uInt>(block.size());
        // Once the last piece is handed over, Z_FINISH is passed on this and each later call until
        // Z_STREAM_END, as zlib requires when the output block fills up first.
        status = deflate(&stream, given == rows.size() ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR means that this call could make no progress, not that the stream is broken;
        // the next round offers an empty output block again.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
        if (!write_all(out, block.data(), block.size() - stream.avail_out)) return false;
    }
    deflateEnd(&stream);
    const bool flushed = ::fsync(out) == 0;
    // The file is closed even when fsync failed, and either failure makes the result false.
    return ::close(out) == 0 && flushed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_floor <png> <output>\n");
        return 2;
    }
    Bytes rows;
    if (!read_rows(argv[1], rows)) {
        std::fprintf(stderr, "cannot read the pixels of %s\n", argv[1]);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!compress_and_write(rows, argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", elapsed.count());
    return 0;
}
