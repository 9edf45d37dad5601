// Events sent to the page from work running on a worker thread.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "host/host.hpp"

namespace quillory::host {

// Emits `event` with `payload` on the main thread; events keep the order in which they were sent.
void emit_from_worker(Host& host, std::string event, const nlohmann::json& payload);

}  // namespace quillory::host
