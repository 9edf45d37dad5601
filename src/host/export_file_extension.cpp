// The export_file extension: the interface puts a large export together in an unnamed file of the
// host's, piece by piece, and has it saved under the name picked in the save dialog, so that no file
// of hundreds of MB crosses the bridge as one string. Calls on one file run on the worker pool one
// after the other in the order they came; calls on different files may run at the same time.
#include <glib.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/export_file/export_files.hpp"
#include "app/export_file/keyed_serial_queue.hpp"
#include "host/extension_args.hpp"
#include "host/extensions.hpp"
#include "host/granted_path.hpp"
#include "host/worker.hpp"

namespace quillory::host {
namespace {

using nlohmann::json;
using Answer = std::expected<std::string, std::string>;

class ExportFileExtension final : public Extension {
public:
    std::string_view id() const override { return "export_file"; }

    bool call(Host& host, std::string_view command, const json& args, Reply& reply) override {
        return take_call(host, command, json(args), reply);
    }

    bool take_call(Host& host, std::string_view command, json&& args, Reply& reply) override {
        if (command == "open") {
            run({}, std::move(reply), [files = files_]() -> Answer {
                auto id = files->open();
                if (!id) return std::unexpected(id.error());
                return std::to_string(*id);
            });
        } else if (command == "append") {
            append(std::move(args), std::move(reply));
        } else if (command == "append_file") {
            append_file(args, std::move(reply));
        } else if (command == "save") {
            save(host, args, std::move(reply));
        } else if (command == "discard") {
            discard(args, std::move(reply));
        } else {
            return false;
        }
        return true;
    }

    // The files of the page before are discarded, and calls of that page still waiting go on in a
    // queue and a set of files of their own, where they can neither delay the new page's calls nor
    // open a file in its set (a late "open" lands in the old set, released once its calls end).
    void new_document() override {
        files_->discard_all();
        files_ = make_files();
        queue_ = std::make_shared<app::KeyedSerialQueue>();
    }

private:
    static std::shared_ptr<app::ExportFiles> make_files() { return std::make_shared<app::ExportFiles>(g_get_tmp_dir()); }

    // Runs `work` on the pool once every earlier call on the files `ids` has been answered.
    void run(std::vector<std::int64_t> ids, Reply reply, std::function<Answer()> work) {
        queue_->submit(std::move(ids), [queue = queue_, reply = std::move(reply),
                                        work = std::move(work)](app::KeyedSerialQueue::Done done) mutable {
            // `done` refers to the queue, which this keeps until the call has ended.
            run_on_worker(std::move(work), std::move(reply), [queue, done = std::move(done)] { done(); });
        });
    }

    void append(json&& args, Reply reply) {
        const auto id = required_integer(args, "id", "append");
        const auto text = args.find("base64");
        if (!id || text == args.end() || !text->is_string()) {
            reply.reject(!id ? id.error() : invalid_args_message("base64", "append", "expected a string"));
            return;
        }
        // The text may be many MB: it is taken out of the arguments, not copied.
        run({*id}, std::move(reply), [files = files_, id = *id, base64 = std::move(text->get_ref<std::string&>())]() -> Answer {
            auto size = files->append_base64(id, base64);
            if (!size) return std::unexpected(size.error());
            return std::to_string(*size);
        });
    }

    void append_file(const json& args, Reply reply) {
        const auto id = required_integer(args, "id", "append_file");
        const auto from = required_integer(args, "from", "append_file");
        if (!id || !from) {
            reply.reject(!id ? id.error() : from.error());
            return;
        }
        auto form = app::ExportFiles::AppendForm::bytes;
        if (const auto encoding = args.find("encoding"); encoding != args.end() && !encoding->is_null()) {
            if (*encoding != "base64") {
                reply.reject(invalid_args_message("encoding", "append_file", "expected \"base64\""));
                return;
            }
            form = app::ExportFiles::AppendForm::base64;
        }
        // In line behind the calls on both files, so that what was appended to `from` before is copied.
        run({*id, *from}, std::move(reply), [files = files_, id = *id, from = *from, form]() -> Answer {
            auto size = files->append_file(id, from, form);
            if (!size) return std::unexpected(size.error());
            return std::to_string(*size);
        });
    }

    void save(Host& host, const json& args, Reply reply) {
        const auto id = required_integer(args, "id", "save");
        auto path = id ? granted_path(host, args, "path", "save") : std::unexpected(id.error());
        if (!path) {
            reply.reject(path.error());
            return;
        }
        run({*id}, std::move(reply), [files = files_, id = *id, target = *path]() -> Answer {
            auto saved = files->save(id, target);
            if (!saved) return std::unexpected(saved.error());
            return std::string("null");
        });
    }

    void discard(const json& args, Reply reply) {
        const auto id = required_integer(args, "id", "discard");
        if (!id) {
            reply.reject(id.error());
            return;
        }
        run({*id}, std::move(reply), [files = files_, id = *id]() -> Answer {
            auto discarded = files->discard(id);
            if (!discarded) return std::unexpected(discarded.error());
            return std::string("null");
        });
    }

    std::shared_ptr<app::ExportFiles> files_ = make_files();
    std::shared_ptr<app::KeyedSerialQueue> queue_ = std::make_shared<app::KeyedSerialQueue>();
};

}  // namespace

std::unique_ptr<Extension> make_export_file_extension() { return std::make_unique<ExportFileExtension>(); }

}  // namespace quillory::host
