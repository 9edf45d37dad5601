#include "host/desktop_identity.hpp"

#include <gdk/gdk.h>

#include <string>

#include "app/config/app_config.hpp"

namespace quillory::host {

void apply_desktop_identity() {
    const auto& identity = app::app_identity();
    const std::string identifier(identity.identifier);
    // GTK 3 without a GApplication takes the Wayland application id from the program name; X11's
    // window class would otherwise be the program name with a capital first letter.
    g_set_prgname(identifier.c_str());
    gdk_set_program_class(identifier.c_str());
    g_set_application_name(std::string(identity.product_name).c_str());
}

}  // namespace quillory::host
