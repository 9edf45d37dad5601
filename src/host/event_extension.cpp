// The event extension: the page's subscriptions, and events the page sends itself.
#include "host/extension_args.hpp"
#include "host/extensions.hpp"

namespace quillory::host {
namespace {

// Answers the page's listen, unlisten, emit and emit_to commands at once, within the call. Each
// needs an event name, and the host keeps the listeners and delivers the events, so the extension
// has no state. A payload travels as JSON text, with "null" for a missing one.
std::string payload_text(const nlohmann::json& args) {
    const auto it = args.find("payload");
    return it == args.end() ? "null" : it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

class EventExtension final : public Extension {
public:
    std::string_view id() const override { return "event"; }

    bool call(Host& host, std::string_view command, const nlohmann::json& args, Reply& reply) override {
        // Unknown commands are turned away before the arguments are read, so their reply stays
        // unused. A known command with a bad event name is rejected but still returns true.
        if (command != "listen" && command != "unlisten" && command != "emit" && command != "emit_to") return false;
        const auto event = required_string(args, "event", command);
        if (!event) {
            reply.reject(event.error());
            return true;
        }
        if (command == "listen") {
            reply.resolve(std::to_string(host.add_listener(*event)));
        } else if (command == "unlisten") {
            host.remove_listener(*event);
            reply.resolve("null");
        } else {
            // The one window is the only target there is.
            host.emit(*event, payload_text(args));
            reply.resolve("null");
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<Extension> make_event_extension() { return std::make_unique<EventExtension>(); }

}  // namespace quillory::host
