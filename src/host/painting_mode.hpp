// Where the machine has no GPU, the graphics library emulates one on the CPU, and WebKit's GPU
// painting through it costs several times what painting on the CPU directly does: a slower first
// paint and a slower board. The host then asks WebKit to paint on the CPU.
#pragma once

#include <filesystem>

namespace quillory::host {

// True when `dri_folder` (normally /dev/dri) holds a GPU render node ("renderD<N>").
bool has_gpu_render_node(const std::filesystem::path& dri_folder);

// Without a render node, has WebKit's processes paint on the CPU, unless the user's environment has
// already chosen. Call before WebKit starts and before any other thread runs.
void prefer_cpu_painting_without_gpu();

}  // namespace quillory::host
