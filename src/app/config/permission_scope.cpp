/*
 * Decides which paths and addresses may be used by comparing them with recorded grants or fixed
 * rules. Paths go through scope_path both when granted and when asked about, so the two sides are
 * compared in the same form. An empty path stands for "unusable" throughout: it is never stored as
 * a grant and never matches one.
 */
#include "app/config/permission_scope.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace quillory::app {

namespace fs = std::filesystem;

fs::path scope_path(const fs::path& path) {
    if (!path.is_absolute()) return {};
    std::error_code error;
    // Unlike canonical, this accepts a path whose last parts do not exist yet, so a file about to
    // be created can be checked too.
    auto resolved = fs::weakly_canonical(path, error);
    if (error) return path.lexically_normal();
    return resolved;
}

bool is_within(const fs::path& path, const fs::path& folder) {
    // An empty folder would skip the loop below and contain everything.
    if (path.empty() || folder.empty()) return false;
    auto p = path.begin();
    // Compares whole path elements, not characters: "/data/workshop" is not within "/data/work",
    // though the text starts the same.
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        // A trailing separator shows as one empty last element.
        if (f->empty() && std::next(f) == folder.end()) return true;
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

void FileAccessGrants::grant_file(const fs::path& path) {
    if (auto resolved = scope_path(path); !resolved.empty()) files_.push_back(std::move(resolved));
}

void FileAccessGrants::grant_folder(const fs::path& path) {
    if (auto resolved = scope_path(path); !resolved.empty()) folders_.push_back(std::move(resolved));
}

bool FileAccessGrants::allows(const fs::path& path) const {
    const auto resolved = scope_path(path);
    if (resolved.empty()) return false;
    return std::ranges::find(files_, resolved) != files_.end() ||
           std::ranges::any_of(folders_, [&](const fs::path& folder) { return is_within(resolved, folder); });
}

bool opener_may_open_path(const fs::path& path, const fs::path& home) {
    const auto resolved = scope_path(path);
    const auto home_folder = scope_path(home);
    // The home folder itself is refused; only what lies below it may be opened.
    return is_within(resolved, home_folder) && resolved != home_folder;
}

bool opener_may_open_url(std::string_view url) {
    constexpr std::array<std::string_view, 4> kAllowedPrefixes{"mailto:", "tel:", "http://", "https://"};
    auto lower = std::string(url.substr(0, 8));
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::ranges::any_of(kAllowedPrefixes, [&](std::string_view prefix) {
        // A bare prefix such as "mailto:" is refused because nothing follows it.
        return lower.starts_with(prefix) && url.size() > prefix.size();
    });
}

std::string path_not_allowed_message(std::string_view path) {
    return "Access to " + std::string(path) + " is not allowed";
}

std::string url_not_allowed_message(std::string_view url) {
    return "Opening " + std::string(url) + " is not allowed";
}

}  // namespace quillory::app
