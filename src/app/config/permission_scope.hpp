// Which paths and addresses the interface's extension commands may touch.
//
// File access is granted per run: a file the user picked in an open or save dialog, and a folder the
// user picked together with everything inside it. Nothing else on disk is reachable from the page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::app {

// An absolute path with ".", ".." and symbolic links of its existing part resolved, so that a path
// cannot reach outside a grant through "..", or through a link inside a granted folder. Empty when
// `path` is not absolute.
std::filesystem::path scope_path(const std::filesystem::path& path);

class FileAccessGrants {
public:
    void grant_file(const std::filesystem::path& path);
    void grant_folder(const std::filesystem::path& path);
    bool allows(const std::filesystem::path& path) const;

private:
    std::vector<std::filesystem::path> files_;
    std::vector<std::filesystem::path> folders_;
};

// True when `path` is `folder` itself or lies below it; both already passed through scope_path.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder);

// The opener's scopes: a path it may open must lie under the home folder; an address must be a
// web, mail or telephone link.
bool opener_may_open_path(const std::filesystem::path& path, const std::filesystem::path& home);
bool opener_may_open_url(std::string_view url);

// "Access to {path} is not allowed" / "Opening {url} is not allowed"
std::string path_not_allowed_message(std::string_view path);
std::string url_not_allowed_message(std::string_view url);

}  // namespace quillory::app
