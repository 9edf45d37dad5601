// The native floor of the package benchmark: the least work that moving a package's bytes takes.
//   package_floor export <output> <file>...  reads each file in blocks and writes its Base64 into one
//                                             output file
//   package_floor import <package> <folder>  reads the package, decodes each "contentBase64" text in
//                                             blocks (with the program's own decoder), writes it to a
//                                             file of its own in <folder> and puts each file and then
//                                             the folder on disk, as the import does
// Prints the elapsed milliseconds.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

#include "app/package_import/base64_stream.hpp"

#include "floor_io.hpp"

namespace {

constexpr std::size_t kBlock = 3 * 1024 * 1024;  // a multiple of 3 (bytes) and of 4 (Base64)

using quillory::bench::write_all;

bool export_floor(const char* output, int count, char** files) {
    const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return false;
    std::vector<unsigned char> block(kBlock);
    std::vector<char> encoded(sodium_base64_ENCODED_LEN(kBlock, sodium_base64_VARIANT_ORIGINAL));
    for (int i = 0; i < count; ++i) {
        const int in = ::open(files[i], O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
        for (;;) {
            std::size_t filled = 0;
            ssize_t got = 0;
            while (filled < kBlock && (got = ::read(in, block.data() + filled, kBlock - filled)) > 0) filled += got;
            if (got < 0) return false;
            if (filled == 0) break;
            sodium_bin2base64(encoded.data(), encoded.size(), block.data(), filled, sodium_base64_VARIANT_ORIGINAL);
            if (!write_all(out, encoded.data(), std::strlen(encoded.data()))) return false;
            if (filled < kBlock) break;
        }
        ::close(in);
        if (!write_all(out, "\n", 1)) return false;
    }
    return ::fsync(out) == 0 && ::close(out) == 0;
}

bool import_floor(const char* package, const std::string& folder) {
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return false;
    const int in = ::open(package, O_RDONLY | O_CLOEXEC);
    struct stat info{};
    if (in < 0 || ::fstat(in, &info) != 0) return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, in, 0);
    if (mapped == MAP_FAILED) return false;
    ::madvise(mapped, size, MADV_SEQUENTIAL);
    const std::string_view text(static_cast<const char*>(mapped), size);
    constexpr std::string_view kMarker = "\"contentBase64\": \"";
    quillory::app::Base64Stream decoder;
    int index = 0;
    for (std::size_t at = text.find(kMarker); at != std::string_view::npos; at = text.find(kMarker, at)) {
        const std::size_t begin = at + kMarker.size();
        const std::size_t end = text.find('"', begin);
        const std::string name = folder + "/" + std::to_string(index++);
        const int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0) return false;
        const auto write = [out](std::span<const std::uint8_t> bytes) { return write_all(out, bytes.data(), bytes.size()); };
        decoder.reset();
        for (std::size_t piece = begin; piece < end; piece += kBlock) {
            if (!decoder.feed(text.substr(piece, std::min(kBlock, end - piece)), write)) return false;
        }
        if (!decoder.finish(write)) return false;
        if (::fsync(out) != 0 || ::close(out) != 0) return false;
        at = end;
    }
    ::munmap(mapped, size);
    ::close(in);
    const bool durable = ::fsync(folder_fd) == 0;
    ::close(folder_fd);
    return durable;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: package_floor export <output> <file>... | import <package> <folder>\n");
        return 2;
    }
    const std::string_view mode = argv[1];
    const auto begin = std::chrono::steady_clock::now();
    const bool done = mode == "export" ? export_floor(argv[2], argc - 3, argv + 3)
                                       : mode == "import" && argc == 4 && import_floor(argv[2], argv[3]);
    if (!done) {
        std::fprintf(stderr, "package_floor %s failed\n", argv[1]);
        return 1;
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - begin;
    std::printf("%.1f\n", elapsed.count());
    return 0;
}
