// A path argument that the user granted through a dialog.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/host.hpp"

namespace quillory::host {

// The path under `key`, or the message that refuses the call. The grants change only on the main
// thread, so this is called there, before the work.
std::expected<std::filesystem::path, std::string> granted_path(Host& host, const nlohmann::json& args,
                                                               std::string_view key, std::string_view command);

}  // namespace quillory::host
