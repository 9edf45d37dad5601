#include "host/painting_mode.hpp"

#include <glib.h>

#include <system_error>

namespace quillory::host {

bool has_gpu_render_node(const std::filesystem::path& dri_folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(dri_folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

void prefer_cpu_painting_without_gpu() {
    // WebKit reads this once per process, so it has to be in place before the web context exists;
    // the web and network processes inherit it. An existing value is left as it is.
    if (!has_gpu_render_node("/dev/dri")) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

}  // namespace quillory::host
