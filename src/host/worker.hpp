// Runs an extension's work on the worker pool and answers the call on the main thread.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "host/reply.hpp"

namespace quillory::host {

// `work` runs on a worker thread and must not touch GTK or WebKit; its JSON text or message settles
// `reply` back on the main thread, then `then` runs there. An exception it throws rejects the call
// with its message, and the program goes on.
void run_on_worker(std::function<std::expected<std::string, std::string>()> work, Reply reply,
                   std::function<void()> then = {});

}  // namespace quillory::host
