// The names by which the desktop knows the program: the program name (the Wayland application id and
// the X11 window class) is the identifier, which names the desktop entry icons/<identifier>.desktop,
// so that docks and shells show its icon and group its windows; the application name is the product's.
#pragma once

namespace quillory::host {

// Call after GTK is initialised (its start-up names the window class after the program name) and
// before the first window is made.
void apply_desktop_identity();

}  // namespace quillory::host
