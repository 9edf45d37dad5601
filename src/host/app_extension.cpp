// The app extension: the program's identity.
#include <webkit2/webkit2.h>

#include "app/config/app_config.hpp"
#include "host/extensions.hpp"

namespace quillory::host {
namespace {

// Holds no state; the answers come from the app configuration and the WebKit library.
class AppExtension final : public Extension {
public:
    std::string_view id() const override { return "app"; }

    // A known command resolves the reply with JSON text and returns true. An unknown one returns
    // false and leaves the reply unresolved, so the caller can tell that nothing was answered.
    bool call(Host&, std::string_view command, const nlohmann::json&, Reply& reply) override {
        const auto& identity = app::app_identity();
        if (command == "name") {
            // dump() adds the quotes and escapes that turn a bare string into valid JSON.
            reply.resolve(nlohmann::json(identity.product_name).dump());
        } else if (command == "version") {
            reply.resolve(nlohmann::json(identity.version).dump());
        } else if (command == "identifier") {
            reply.resolve(nlohmann::json(identity.identifier).dump());
        } else if (command == "bundle_type") {
            // No installer kind marks a program built from source on Linux.
            reply.resolve("null");
        } else if (command == "host_version") {
            // These functions report the WebKit library in use at run time, not the headers
            // compiled against; parts 1, 2 and 3 give "1.2.3".
            reply.resolve(nlohmann::json(std::to_string(webkit_get_major_version()) + "." +
                                         std::to_string(webkit_get_minor_version()) + "." +
                                         std::to_string(webkit_get_micro_version()))
                              .dump());
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<Extension> make_app_extension() { return std::make_unique<AppExtension>(); }

}  // namespace quillory::host
