// Without a session bus address in the environment (an X session started without one, as under
// Xvfb), every user of the bus finds it again through dbus-launch: the accessibility bridge in
// gtk_init, and WebKit before it starts each of its processes, each time waiting for a program to
// run. Looking it up once and putting it into the environment lets all of them, and the processes
// WebKit starts, connect directly.
#pragma once

namespace quillory::host {

// Looks the session bus address up once when the environment has none and exports it. Leaves the
// environment as it is when there is no bus to be found. Call before gtk_init and before any other
// thread runs.
void export_session_bus_address();

}  // namespace quillory::host
