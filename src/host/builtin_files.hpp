// Finding and unpacking a built-in file for a request of the web view.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/builtin_file_table.hpp"

namespace quillory::host {

struct ServedFile {
    std::string path;  // the table path that answered the request
    std::string bytes;
    std::string_view content_type;
};

// The table entry that answers `request_path`: one trailing "/" removed, then the path itself, the
// path with ".html", the path with "/index.html", and finally the entry page "/index.html".
const BuiltinFile* find_builtin_file(std::span<const BuiltinFile> table, std::string_view request_path);

// Finds and decompresses the file; nothing when no form of the path and no entry page exist, or the
// stored data does not decompress to its recorded size.
std::optional<ServedFile> serve_builtin_file(std::span<const BuiltinFile> table, std::string_view request_path);

// The content type for a file name's extension; module scripts need "text/javascript".
std::string_view content_type_for(std::string_view path);

}  // namespace quillory::host
