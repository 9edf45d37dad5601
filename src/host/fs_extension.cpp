// The fs extension: the permission scopes of the file-system commands, then the work on the pool.
#include <glib.h>

#include "app/config/permission_scope.hpp"
#include "host/extensions.hpp"
#include "host/fs_operations.hpp"
#include "host/worker.hpp"

namespace quillory::host {
namespace {

class FsExtension final : public Extension {
public:
    std::string_view id() const override { return "fs"; }

    bool call(Host& host, std::string_view command, const nlohmann::json& args, Reply& reply) override {
        return take_call(host, command, nlohmann::json(args), reply);
    }

    bool take_call(Host& host, std::string_view command, nlohmann::json&& args, Reply& reply) override {
        if (!is_fs_command(command)) return false;
        auto path = fs_path_argument(command, args);
        if (!path) {
            reply.reject(path.error());
            return true;
        }
        // The grants change only on the main thread, so the check happens here, before the work.
        if (!host.file_grants().allows(*path)) {
            reply.reject(app::path_not_allowed_message(path->string()));
            return true;
        }
        run_on_worker([command = std::string(command), args = std::move(args)]() {
            return *run_fs_command(command, args);
        }, std::move(reply));
        return true;
    }
};

}  // namespace

std::unique_ptr<Extension> make_fs_extension() { return std::make_unique<FsExtension>(); }

}  // namespace quillory::host
