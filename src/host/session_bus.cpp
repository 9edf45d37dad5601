#include "host/session_bus.hpp"

#include <gio/gio.h>

namespace quillory::host {

void export_session_bus_address() {
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address == nullptr) {
        // No bus: its users go without, as they would have anyway.
        g_clear_error(&error);
        return;
    }
    g_setenv("DBUS_SESSION_BUS_ADDRESS", address, FALSE);
    g_free(address);
}

}  // namespace quillory::host
