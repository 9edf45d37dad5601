// Reading, writing and copying whole ranges of open files at given offsets, retrying short transfers
// and interrupted calls. Each returns errno on failure and 0 otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillory::app {

int write_all_at(int fd, const void* data, std::size_t length, std::uint64_t offset);

// Fills `length` bytes from `offset`; a file that ends before fails with EIO.
int read_all_at(int fd, void* data, std::size_t length, std::uint64_t offset);

// Copies `length` bytes of `in` from `in_offset` into `out` at `out_offset`: inside the kernel where it
// can (copy_file_range), else through a buffer of bounded size. A source that ends early fails with EIO.
int copy_range(int in, std::uint64_t in_offset, std::uint64_t length, int out, std::uint64_t out_offset);

}  // namespace quillory::app
