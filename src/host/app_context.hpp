// Building the application context on a thread of its own with an 8 MiB stack.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "host/host.hpp"

namespace quillory::host {

// Assembles the context from the built-in file table; fails when the table cannot serve the window's
// page.
std::expected<AppContext, std::string> app_context(std::span<const BuiltinFile> files,
                                                   std::span<const unsigned char> window_icon_png);

struct ContextFailure {
    enum class Kind { ThreadNotCreated, BuildFailed };
    Kind kind;
    std::string message;
};

// Runs app_context on a new thread with a stack of 8,388,608 bytes and waits for it.
std::expected<AppContext, ContextFailure> build_context_on_thread(std::span<const BuiltinFile> files,
                                                                 std::span<const unsigned char> window_icon_png);

}  // namespace quillory::host
