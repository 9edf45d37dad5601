/*
 * Copies texts end to end into heap blocks; a text that doesn't fit the last block starts a new
 * one, and the old tail stays unused.
 */
#include "app/package_import/text_arena.hpp"

#include <algorithm>
#include <cstring>

namespace quillory::app {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

}  // namespace

std::string_view TextArena::keep(std::string_view text) {
    if (text.empty()) return {};
    if (capacity_ - used_ < text.size()) {
        // A text over 1 MiB gets a block of exactly its size.
        capacity_ = std::max(kBlock, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
        used_ = 0;
    }
    char* start = blocks_.back().get() + used_;
    std::memcpy(start, text.data(), text.size());
    used_ += text.size();
    return {start, text.size()};
}

}  // namespace quillory::app
