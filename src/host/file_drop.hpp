// File drags from outside the program onto the web view, reported as the three drop events.
#pragma once

#include <string>
#include <vector>

#include "host/host.hpp"

namespace quillory::host {

// Takes over drags that carry files from outside the program; drags that start in the page, or carry
// no files, stay with WebKit.
void attach_file_drag_handlers(Host& host, GtkWidget* view);

// The window-event hook: emits "app://file-drop-hover", "app://file-drop" or
// "app://file-drop-cancelled" with its payload.
void handle_file_drop(Host& host, const FileDragEvent& event);

// The local paths of a text/uri-list drag.
struct DraggedPaths {
    // In the drag's order; URIs that name no local file are left out.
    std::vector<std::string> paths;
    // Local paths that are not valid UTF-8, left out of `paths` since they cannot be stored; each
    // invalid byte is replaced by U+FFFD, so that they can be shown.
    std::vector<std::string> skipped;
};

DraggedPaths paths_from_uris(const char* const* uris);

}  // namespace quillory::host
