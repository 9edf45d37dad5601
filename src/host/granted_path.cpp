/*
 * Reads a path from a call's arguments and passes it on just when the host's file grants allow it;
 * a missing argument and a refused path both come back as messages.
 */
#include "host/granted_path.hpp"

#include "app/config/permission_scope.hpp"
#include "host/extension_args.hpp"

namespace quillory::host {

std::expected<std::filesystem::path, std::string> granted_path(Host& host, const nlohmann::json& args,
                                                               std::string_view key, std::string_view command) {
    auto text = required_string(args, key, command);
    if (!text) return std::unexpected(text.error());
    if (!host.file_grants().allows(*text)) return std::unexpected(app::path_not_allowed_message(*text));
    return std::filesystem::path(*text);
}

}  // namespace quillory::host
