// The configuration compiled into the program: identity, the one window, and the updater's feed.
#pragma once

#include <string_view>

namespace quillory::app {

struct AppIdentity {
    std::string_view product_name;
    std::string_view version;
    std::string_view identifier;
    std::string_view package_name;
    std::string_view authors;
    std::string_view description;
};

struct WindowConfig {
    std::string_view label;
    std::string_view page;  // a path of the built-in files
    std::string_view title;
    int width;
    int height;
    int min_width;
    int min_height;
    bool maximized;
    bool resizable;
    bool decorations;
    bool file_drop;
};

struct UpdaterConfig {
    std::string_view endpoint;  // https: the release host followed by the feed's path
    std::string_view pubkey;    // Base64 of the release signer's two-line public-key file
};

const AppIdentity& app_identity();
const WindowConfig& main_window_config();
const UpdaterConfig& updater_config();

// The content-security policy of the built-in pages: scripts, styles and connections only to the
// built-in origin, images also from data: and blob: URLs.
std::string_view content_security_policy();

}  // namespace quillory::app
