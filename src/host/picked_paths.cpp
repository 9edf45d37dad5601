/*
 * Picks out the paths that are not valid UTF-8 and words one refusal for them all.
 */
#include "host/picked_paths.hpp"

#include <glib.h>

namespace quillory::host {

std::optional<std::string> unusable_pick_message(const std::vector<std::string>& picked) {
    std::vector<std::string> shown;
    for (const auto& path : picked) {
        if (g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) continue;
        // GLib allocates this copy, so it is freed here once `shown` has its own.
        gchar* valid = g_utf8_make_valid(path.data(), static_cast<gssize>(path.size()));
        shown.emplace_back(valid);
        g_free(valid);
    }
    if (shown.empty()) return std::nullopt;
    // Counts the refused paths, not the picked ones: one bad name among five picks gets the
    // singular wording.
    if (shown.size() == 1) {
        return "The name of \u201C" + shown.front() +
               "\u201D is not valid UTF-8 text, so it cannot be used. Please rename it or pick another.";
    }
    std::string message = "These names are not valid UTF-8 text, so they cannot be used. Please rename them or pick others:";
    for (const auto& path : shown) message += "\n" + path;
    return message;
}

}  // namespace quillory::host
