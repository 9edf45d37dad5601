/*
 * Tries the given path, then its parent, then home: saving to "/data/plan.pdf" starts in "/data"
 * offering "plan.pdf" when that folder exists.
 */
#include "app/desktop/chooser_start.hpp"

#include <system_error>

namespace quillory::app {

namespace fs = std::filesystem;

ChooserStart chooser_start(const fs::path& default_path, bool save, const fs::path& home) {
    std::error_code error;
    // With an error code, a failed lookup counts as "not a folder" instead of throwing.
    if (!default_path.empty() && fs::is_directory(default_path, error)) return {default_path, ""};
    ChooserStart start{home, save && default_path.has_filename() ? default_path.filename().string() : ""};
    if (default_path.has_parent_path() && fs::is_directory(default_path.parent_path(), error)) {
        start.folder = default_path.parent_path();
    }
    return start;
}

}  // namespace quillory::app
