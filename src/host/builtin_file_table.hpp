// The built-in interface files: each file's bytes compressed with Brotli at build time.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace quillory::host {

struct BuiltinFile {
    std::string_view path;  // "/index.html", "/assets/index-....js"
    std::span<const unsigned char> compressed;
    std::size_t size;  // bytes after decompression
};

// The table generated from the interface's build output, sorted by path. Linked into the program only.
std::span<const BuiltinFile> builtin_file_table();

}  // namespace quillory::host
