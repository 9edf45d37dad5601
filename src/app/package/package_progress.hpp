// How far a package export or import is: called with the files done so far and the files in all.
#pragma once

#include <cstddef>
#include <functional>

namespace quillory::app {

using PackageProgress = std::function<void(std::size_t done, std::size_t total)>;

}  // namespace quillory::app
