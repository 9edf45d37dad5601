// The package extension: writes a project package straight to the file picked in the save dialog,
// and restores one from a file picked in the open dialog into a folder picked there. The bytes go
// from file to file on a worker thread; the page receives only the records and the restored paths.
// Progress reaches the page as "package://progress" events with the payload {done, total}.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

#include "app/package_import/project_package_reader.hpp"
#include "app/package/project_package_writer.hpp"
#include "host/busy_flag.hpp"
#include "host/extension_args.hpp"
#include "host/granted_path.hpp"
#include "host/extensions.hpp"
#include "host/worker.hpp"
#include "host/worker_events.hpp"

namespace quillory::host {
namespace {

using nlohmann::json;

constexpr std::string_view kProgressEvent = "package://progress";
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// Progress events at most every 100 ms, and the last one always.
app::PackageProgress progress_events(Host& host) {
    auto last = std::make_shared<std::chrono::steady_clock::time_point>();
    return [&host, last](std::size_t done, std::size_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (done < total && now - *last < kProgressInterval) return;
        *last = now;
        emit_from_worker(host, std::string(kProgressEvent), json{{"done", done}, {"total", total}});
    };
}

std::expected<bool, std::string> required_bool(const json& args, std::string_view key, std::string_view command) {
    const auto found = args.find(key);
    if (found == args.end() || !found->is_boolean()) {
        return std::unexpected(invalid_args_message(key, command, "expected a boolean"));
    }
    return found->get<bool>();
}

class PackageExtension final : public Extension {
public:
    std::string_view id() const override { return "package"; }

    bool call(Host& host, std::string_view command, const json& args, Reply& reply) override {
        if (command == "export") {
            export_package(host, args, std::move(reply));
        } else if (command == "check") {
            check_package(host, args, std::move(reply));
        } else if (command == "restore") {
            restore_package(host, args, std::move(reply));
        } else if (command == "release") {
            release_package(args, std::move(reply));
        } else {
            return false;
        }
        return true;
    }

private:
    struct State {
        std::mutex mutex;  // guards `checked` and `next_rid`
        // What a check keeps for its restore (the open package and the plan of its files), until
        // the restore or a release takes it, or the next check.
        std::map<int, app::CheckedPackage> checked;
        int next_rid = 1;
        std::atomic<bool> running = false;
    };

    // Runs `work` on the pool unless another package operation is running.
    void run_alone(Reply reply, std::function<std::expected<std::string, std::string>()> work) {
        if (state_->running.exchange(true)) {
            reply.reject("Another project package is being written or read");
            return;
        }
        run_on_worker([state = state_, work = std::move(work)]() {
            const BusyFlagRelease release(state->running);
            return work();
        }, std::move(reply));
    }

    void export_package(Host& host, const json& args, Reply reply) {
        const auto project_id = args.find("projectId");
        if (project_id == args.end() || !project_id->is_number_integer()) {
            reply.reject(invalid_args_message("projectId", "export", "expected an integer"));
            return;
        }
        const auto labels = required_bool(args, "includeLabels", "export");
        const auto tags = required_bool(args, "includeTags", "export");
        const auto notes = required_bool(args, "includeNotes", "export");
        for (const auto* flag : {&labels, &tags, &notes}) {
            if (!*flag) {
                reply.reject(flag->error());
                return;
            }
        }
        auto target = granted_path(host, args, "path", "export");
        if (!target) {
            reply.reject(target.error());
            return;
        }
        const app::BundleSwitches switches{*labels, *tags, *notes};
        run_alone(std::move(reply), [&host, id = project_id->get<std::int64_t>(), switches, target = *target]()
                                        -> std::expected<std::string, std::string> {
            auto written = app::write_project_package(id, switches, target, progress_events(host));
            if (!written) return std::unexpected(written.error());
            return json{{"unreadableFiles", written->unreadable_files},
                        {"firstUnreadableNames", written->first_unreadable_names}}
                .dump(-1, ' ', false, json::error_handler_t::replace);
        });
    }

    void check_package(Host& host, const json& args, Reply reply) {
        auto package = granted_path(host, args, "path", "check");
        if (!package) {
            reply.reject(package.error());
            return;
        }
        run_alone(std::move(reply), [&host, state = state_, package = *package]() -> std::expected<std::string, std::string> {
            // One import runs at a time: a check whose import ended without a word is dropped now.
            {
                std::lock_guard lock(state->mutex);
                state->checked.clear();
            }
            auto checked = app::check_project_package(package, progress_events(host));
            if (!checked) return std::unexpected(checked.error());
            // The records go to the page as they stand in the package, never as a document built here.
            std::string answer = std::move(checked->records);
            checked->records = {};
            answer.pop_back();  // the closing brace
            std::lock_guard lock(state->mutex);
            const int rid = state->next_rid++;
            answer += ",\"entryCount\":" + std::to_string(checked->plan.entries.size()) + ",\"rid\":" + std::to_string(rid) + "}";
            state->checked.emplace(rid, std::move(*checked));
            return answer;
        });
    }

    void restore_package(Host& host, const json& args, Reply reply) {
        const auto rid = args.find("rid");
        auto folder = granted_path(host, args, "folder", "restore");
        auto name = required_string(args, "folderName", "restore");
        if (rid == args.end() || !rid->is_number_integer()) {
            reply.reject(invalid_args_message("rid", "restore", "expected an integer"));
            return;
        }
        if (!folder || !name) {
            reply.reject(!folder ? folder.error() : name.error());
            return;
        }
        std::optional<app::CheckedPackage> checked;
        {
            std::lock_guard lock(state_->mutex);
            if (auto found = state_->checked.find(rid->get<int>()); found != state_->checked.end()) {
                checked = std::move(found->second);
                state_->checked.erase(found);
            }
        }
        if (!checked) {
            reply.reject("No checked package to restore; read it first");
            return;
        }
        run_alone(std::move(reply), [&host, checked = std::move(*checked), folder = *folder,
                                     name = *name]() -> std::expected<std::string, std::string> {
            auto restored = app::restore_project_package(checked, folder, name, progress_events(host));
            if (!restored) return std::unexpected(restored.error());
            json paths = json::array();
            for (const auto& [node_id, path] : restored->node_paths) paths.push_back(json::array({node_id, path}));
            return json{{"folder", restored->folder.string()},
                        {"restored", std::move(paths)},
                        {"missing", std::move(restored->missing_node_ids)}}
                .dump(-1, ' ', false, json::error_handler_t::replace);
        });
    }

    // Drops what the check `rid` keeps, for an import that ends before its restore.
    void release_package(const json& args, Reply reply) {
        const auto rid = args.find("rid");
        if (rid == args.end() || !rid->is_number_integer()) {
            reply.reject(invalid_args_message("rid", "release", "expected an integer"));
            return;
        }
        {
            std::lock_guard lock(state_->mutex);
            state_->checked.erase(rid->get<int>());
        }
        reply.resolve("null");
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

std::unique_ptr<Extension> make_package_extension() { return std::make_unique<PackageExtension>(); }

}  // namespace quillory::host
