// Many short texts kept in a few large blocks: a text once kept never moves, so views of it stay
// valid for as long as the arena lives, and a million paths cost little more than their bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace quillory::app {

class TextArena {
public:
    // A copy of `text` that lives as long as the arena.
    std::string_view keep(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;      // in the last block
    std::size_t capacity_ = 0;  // of the last block
};

}  // namespace quillory::app
