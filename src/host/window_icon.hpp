// The product icon that the window shows, as PNG bytes compiled into the program.
#pragma once

#include <span>

namespace quillory::host {

std::span<const unsigned char> window_icon_png();

}  // namespace quillory::host
