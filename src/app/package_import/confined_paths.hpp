// Folders and files made strictly below one folder. Every name below that folder is opened without
// following symbolic links, one component after another, so that neither a ".." nor a link found on
// the way can lead a write outside it, not even when the disk changes between two calls.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillory::app {

// Creates `target` and its missing ancestors below `folder`; `folder` itself must exist.
std::expected<void, std::string> make_folders_within(const std::filesystem::path& folder,
                                                     const std::filesystem::path& target);

// Writes `bytes` to the file `target`, whose parent folders below `folder` must exist already; an
// existing file is replaced (or appended to), a symbolic link at any place below `folder` is refused.
std::expected<void, std::string> write_file_within(const std::filesystem::path& folder,
                                                   const std::filesystem::path& target, std::string_view bytes,
                                                   bool append);

// Opens the file `target` for writing, made when missing, under the same rules as write_file_within
// and cut to nothing unless `append`; the caller owns the descriptor.
std::expected<int, std::string> open_file_within(const std::filesystem::path& folder,
                                                 const std::filesystem::path& target, bool append);

// Writes all of `bytes` to `fd`; the message names `target`.
std::expected<void, std::string> write_all(int fd, const std::filesystem::path& target, std::string_view bytes);

}  // namespace quillory::app
