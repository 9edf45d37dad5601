// The opener extension: files under the home folder and web, mail and telephone links open with the
// system's default application; reveal shows an item in the file manager.
#include <gio/gio.h>

#include <filesystem>

#include "app/permission_scope.hpp"
#include "host/extension_args.hpp"
#include "host/extensions.hpp"

namespace quillory::host {
namespace {

namespace fs = std::filesystem;

void launch(const std::string& uri, Reply& reply) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        reply.resolve("null");
        return;
    }
    reply.reject(std::string("Failed to open ") + uri + ": " + error->message);
    g_error_free(error);
}

std::string file_uri(const fs::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri != nullptr ? uri : "";
    g_free(uri);
    return text;
}

// Asks the file manager to show the item selected; when no file manager answers, opens the folder.
void reveal(const fs::path& path, Reply& reply) {
    const auto uri = file_uri(path);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus != nullptr) {
        const char* uris[] = {uri.c_str(), nullptr};
        GVariant* result = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
        g_object_unref(bus);
        if (result != nullptr) {
            g_variant_unref(result);
            reply.resolve("null");
            return;
        }
        g_clear_error(&error);
    }
    launch(file_uri(path.parent_path()), reply);
}

class OpenerExtension final : public Extension {
public:
    std::string_view id() const override { return "opener"; }

    bool call(Host&, std::string_view command, const nlohmann::json& args, Reply& reply) override {
        if (command == "open_url") {
            const auto url = required_string(args, "url", command);
            if (!url) {
                reply.reject(url.error());
            } else if (!app::opener_may_open_url(*url)) {
                reply.reject(app::url_not_allowed_message(*url));
            } else {
                launch(*url, reply);
            }
            return true;
        }
        if (command == "open_path") {
            const auto path = required_string(args, "path", command);
            if (!path) {
                reply.reject(path.error());
            } else if (!app::opener_may_open_path(*path, g_get_home_dir())) {
                reply.reject(app::path_not_allowed_message(*path));
            } else {
                launch(file_uri(*path), reply);
            }
            return true;
        }
        if (command == "reveal_item_in_dir") {
            std::optional<std::string> path = optional_string(args, "path");
            if (const auto paths = args.find("paths"); !path && paths != args.end() && paths->is_array() &&
                                                       !paths->empty() && paths->front().is_string()) {
                path = paths->front().get<std::string>();
            }
            std::error_code error;
            if (!path) {
                reply.reject(invalid_args_message("paths", command, "expected a list of one path"));
            } else if (!fs::path(*path).is_absolute() || !fs::exists(*path, error)) {
                reply.reject("Path does not exist: " + *path);
            } else {
                reveal(*path, reply);
            }
            return true;
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<Extension> make_opener_extension() { return std::make_unique<OpenerExtension>(); }

}  // namespace quillory::host
