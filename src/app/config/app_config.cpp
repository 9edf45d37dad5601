/*
 * Keeps the program's fixed settings as compile-time constants and hands them out by reference.
 * Each accessor returns the same static object on every call, so callers may hold the reference
 * for the whole run. The views inside point at string literals and need no owner.
 */
#include "app/config/app_config.hpp"

// Build settings; CMake passes the project's version as QUILLORY_VERSION, and the values of
// QUILLORY_RELEASE_HOST and QUILLORY_UPDATER_PUBKEY.
#ifndef QUILLORY_VERSION
#error "QUILLORY_VERSION is set by the build from the project's version"
#endif
#ifndef QUILLORY_RELEASE_HOST
#define QUILLORY_RELEASE_HOST "https://releases.quillory.example"
#endif
#ifndef QUILLORY_UPDATER_PUBKEY
#define QUILLORY_UPDATER_PUBKEY "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQkIxNTk4QTY0MDNGNTdGNQpSV1QxVno5QXBwZ1Z1enMvZFRsdVJEYlRlUjJKaS9rMGtVR2FyRVRXazJiM1FTaWFkczI1WmN5bAo="
#endif

namespace quillory::app {

const AppIdentity& app_identity() {
    static constexpr AppIdentity identity{
        .product_name = "Quillory",
        .version = QUILLORY_VERSION,
        .identifier = "com.quillory.app",
        .package_name = "quillory",
        .authors = "Quillory",
        .description = "Quillory desktop app",
    };
    return identity;
}

const WindowConfig& main_window_config() {
    static constexpr WindowConfig window{
        .label = "main",
        .page = "/index.html",
        .title = "Quillory",
        .width = 1280,
        .height = 800,
        .min_width = 1100,
        .min_height = 680,
        .maximized = true,
        .resizable = true,
        .decorations = true,
        .file_drop = true,
    };
    return window;
}

const UpdaterConfig& updater_config() {
    // The host and the path are adjacent literals joined by the compiler, so QUILLORY_RELEASE_HOST
    // must expand to a quoted string. It must not end in a slash, because the path already starts
    // with one.
    static constexpr UpdaterConfig updater{
        .endpoint = QUILLORY_RELEASE_HOST "/storage/v1/object/public/quillory_release/latest.json",
        .pubkey = QUILLORY_UPDATER_PUBKEY,
    };
    return updater;
}

// With no 'unsafe-inline', inline scripts and style elements in a page are blocked. Each piece but
// the last ends in a space, which keeps the directives apart once joined.
std::string_view content_security_policy() {
    return "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
           "font-src 'self' data:; connect-src 'self'; media-src 'self' blob:; object-src 'none'; "
           "frame-src 'none'; base-uri 'self'; form-action 'none'";
}

}  // namespace quillory::app
