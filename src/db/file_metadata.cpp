/*
 * Builds the metadata record from two sources: a stat of the path gives kind, size and time, while
 * the text of the path gives the names. The query comes first, so a path that is both missing and
 * badly named reports the system's error.
 */
#include "db/file_metadata.hpp"

#include <sys/stat.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <system_error>

#include "db/clock.hpp"
#include "db/posix_path.hpp"
#include "db/utf8.hpp"

namespace quillory::db {

// The search runs from the end: "a.tar.gz" gives "GZ", while "notes." and ".profile" give "".
std::string file_type_of(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    const std::string_view extension = file_name.substr(dot + 1);
    std::string upper;
    // The root locale keeps the result independent of the user's language; Turkish rules would
    // turn the "i" of "gif" into a dotted capital.
    icu::UnicodeString::fromUTF8(icu::StringPiece(extension.data(), static_cast<std::int32_t>(extension.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(upper);
    return upper;
}

std::expected<FileMetadata, std::string> read_file_metadata(std::string_view path) {
    struct stat info{};
    // The copy supplies the terminating NUL that stat needs and a string_view may lack.
    const std::string path_text(path);
    // A path with an embedded NUL would name another entry once handed to the system.
    const int rc = path_text.find('\0') == std::string::npos ? ::stat(path_text.c_str(), &info) : (errno = EINVAL, -1);
    if (rc != 0) {
        return std::unexpected("Failed to read file metadata: " + std::generic_category().message(errno));
    }
    auto name = path_file_name(path);
    if (!name || !is_well_formed_utf8(*name)) {
        return std::unexpected(std::string("Invalid file name"));
    }

    FileMetadata metadata;
    const bool folder = S_ISDIR(info.st_mode);
    metadata.file_type = folder ? "FOLDER" : file_type_of(*name);
    metadata.size = folder ? 0 : static_cast<std::int64_t>(info.st_size);
    metadata.modified_at = epoch_ms(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    metadata.parent_folder = parent_folder_name(path);
    // Moved last, since file_type_of still reads the name above.
    metadata.file_name = std::move(*name);
    return metadata;
}

}  // namespace quillory::db
