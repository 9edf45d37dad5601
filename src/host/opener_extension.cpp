// The opener extension: files under the home folder and web, mail and telephone links open with the
// system's default application; reveal shows an item in the file manager.
#include <gio/gio.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "app/desktop/opener_messages.hpp"
#include "app/config/permission_scope.hpp"
#include "host/extension_args.hpp"
#include "host/extensions.hpp"

namespace quillory::host {
namespace {

namespace fs = std::filesystem;

// Opens `uri` with its default application; `name` is what a failure calls it.
void launch(const std::string& uri, std::string_view name, Reply& reply) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        reply.resolve("null");
        return;
    }
    g_warning("cannot open %s: %s", uri.c_str(), error->message);
    // GIO answers "not supported" when no application is registered for the type.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
        reply.reject(app::no_application_message(name));
    } else {
        reply.reject(app::open_failed_message(name, error->message));
    }
    g_error_free(error);
}

// Only a path that is not there counts as missing; one that cannot be read is still there.
bool is_missing(const fs::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string name_of(const fs::path& path) {
    const fs::path name = path.filename();
    return name.empty() ? path.string() : name.string();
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
    launch(file_uri(path.parent_path()), name_of(path.parent_path()), reply);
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
                launch(*url, *url, reply);
            }
            return true;
        }
        if (command == "open_path") {
            const auto path = required_string(args, "path", command);
            if (!path) {
                reply.reject(path.error());
            } else if (!app::opener_may_open_path(*path, g_get_home_dir())) {
                reply.reject(app::path_not_allowed_message(*path));
            } else if (is_missing(*path)) {
                reply.reject(app::missing_path_message(*path));
            } else {
                launch(file_uri(*path), name_of(*path), reply);
            }
            return true;
        }
        if (command == "reveal_item_in_dir") {
            std::optional<std::string> path = optional_string(args, "path");
            if (const auto paths = args.find("paths"); !path && paths != args.end() && paths->is_array() &&
                                                       !paths->empty() && paths->front().is_string()) {
                path = paths->front().get<std::string>();
            }
            if (!path) {
                reply.reject(invalid_args_message("paths", command, "expected a list of one path"));
            } else if (!fs::path(*path).is_absolute() || is_missing(*path)) {
                reply.reject(app::missing_path_message(*path));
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
