// The updater extension: asks the release feed for a newer signed release, then downloads, checks and
// installs it. The work runs on the worker pool; download progress reaches the page as events named
// "updater://download/<rid>" with the payloads {event: "Started", data: {contentLength}},
// {event: "Progress", data: {chunkLength}} and {event: "Finished"}.
#include <glib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "app/config/app_config.hpp"
#include "app/update/https_client.hpp"
#include "app/update/update_check.hpp"
#include "app/update/update_install.hpp"
#include "host/busy_flag.hpp"
#include "host/extensions.hpp"
#include "host/worker.hpp"
#include "host/worker_events.hpp"

namespace quillory::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr auto kProgressInterval = std::chrono::milliseconds(50);

// The installed program's path; a program replaced while it runs reads as "<path> (deleted)".
fs::path running_program() {
    // With an error code, a link that cannot be read gives an empty path instead of an exception.
    std::error_code error;
    std::string path = fs::read_symlink("/proc/self/exe", error).string();
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

// `rid` is the number the page hands back to install this release. The release's raw text is
// parsed with exceptions off, so text that is not JSON turns into a null rawJson and the other
// fields still reach the page.
json update_json(int rid, const app::AvailableUpdate& update) {
    const auto& release = update.release;
    json raw = json::parse(release.raw_json, nullptr, false);
    return json{{"rid", rid},
                {"available", true},
                {"currentVersion", update.current_version},
                {"version", release.version},
                {"date", release.pub_date ? json(*release.pub_date) : json(nullptr)},
                {"body", release.notes ? json(*release.notes) : json(nullptr)},
                {"rawJson", raw.is_discarded() ? json(nullptr) : raw}};
}

// The page calls check first, which files the release it finds under a number, and then
// download_and_install with that number. Both move the reply into a worker job, so call returns
// before the work is done. For an unknown command the reply is not moved and stays with the
// caller.
class UpdaterExtension final : public Extension {
public:
    explicit UpdaterExtension(UpdaterSettings settings) : state_(std::make_shared<State>(std::move(settings))) {}

    std::string_view id() const override { return "updater"; }

    bool call(Host& host, std::string_view command, const nlohmann::json& args, Reply& reply) override {
        if (command == "check") {
            check(std::move(reply));
            return true;
        }
        if (command == "download_and_install") {
            download_and_install(host, args, std::move(reply));
            return true;
        }
        return false;
    }

private:
    // Shared between the extension and its worker jobs through a shared_ptr, so a job that
    // outlasts the extension still has valid state. The settings are only read once constructed
    // and need no lock; `installing` is atomic because it is used outside the mutex.
    struct State {
        explicit State(UpdaterSettings settings) : settings(std::move(settings)) {}
        UpdaterSettings settings;
        std::mutex mutex;  // guards `updates` and `next_rid`
        std::map<int, app::AvailableUpdate> updates;
        int next_rid = 1;
        std::atomic<bool> installing = false;
    };

    void check(Reply reply) {
        run_on_worker([state = state_]() -> std::expected<std::string, std::string> {
            const app::HttpsClientSettings client{state->settings.ca_file};
            const app::UpdateCheckSettings check{state->settings.endpoints, std::string(app::app_identity().version)};
            // The request runs before the mutex is taken, so a slow feed does not hold up a
            // download_and_install call, which needs the same mutex for its lookup.
            auto update = app::check_for_update(check, [&](const std::string& url) { return app::https_get_json(url, client); });
            if (!update) return std::unexpected(update.error());
            if (!*update) return std::string("null");
            std::lock_guard lock(state->mutex);
            // Every check that finds an update takes a new number, and entries stay in the map:
            // two such checks give 1 and 2, and both can still be installed.
            const int rid = state->next_rid++;
            // Has to come before the emplace, which moves the update's contents away.
            const auto answer = update_json(rid, **update).dump();
            state->updates.emplace(rid, std::move(**update));
            return answer;
        }, std::move(reply));
    }

    void download_and_install(Host& host, const nlohmann::json& args, Reply reply) {
        const auto rid = args.find("rid");
        if (rid == args.end() || !rid->is_number_integer()) {
            reply.reject(invalid_rid_message());
            return;
        }
        std::optional<app::AvailableUpdate> update;
        {
            std::lock_guard lock(state_->mutex);
            // Takes a copy, so the lock is held for the lookup alone and the job works on an
            // update of its own.
            if (const auto found = state_->updates.find(rid->get<int>()); found != state_->updates.end()) update = found->second;
        }
        if (!update) {
            reply.reject(invalid_rid_message());
            return;
        }
        // exchange sets the flag and reads its old value in one step, so of two calls just one
        // gets through. It comes after the checks of `rid` because their early returns would
        // otherwise leave the flag set.
        if (state_->installing.exchange(true)) {
            reply.reject("An update is already being installed");
            return;
        }
        const std::string channel = "updater://download/" + std::to_string(rid->get<int>());
        // The job holds `host` by reference, so the host has to outlive it; the state is kept
        // alive by the job's own pointer.
        run_on_worker([state = state_, &host, channel, update = std::move(*update)]() -> std::expected<std::string, std::string> {
            // Nothing else in this class takes back the flag set above, so this object lives for
            // the whole job, whether the install succeeds or fails.
            const BusyFlagRelease release(state->installing);
            auto result = install(host, channel, *state, update);
            if (!result) return std::unexpected(result.error());
            return std::string("null");
        }, std::move(reply));
    }

    static std::string invalid_rid_message() { return "No update was found to install; check for updates first"; }

    // Reads the key and finds the install target before any download starts, so a failure there
    // costs no traffic and sends the page no events. The callbacks below refer to this function's
    // locals and are valid only until it returns.
    static std::expected<void, std::string> install(Host& host, const std::string& channel, const State& state,
                                                    const app::AvailableUpdate& update) {
        const auto key = app::read_update_public_key(state.settings.pubkey);
        if (!key) return std::unexpected(key.error());
        const auto target = app::install_target_of(running_program());
        if (!target) return std::unexpected(target.error());

        // Pieces are reported together at most every 50 ms, so a fast download does not flood the page.
        std::uint64_t unreported = 0;
        auto last_report = std::chrono::steady_clock::now();
        // Sends the sum of what has come in since the last event. Pieces of 1000 bytes arriving
        // 10, 30 and 60 ms after the start make one event with a chunkLength of 3000, sent at the
        // third.
        const auto report = [&] {
            if (unreported == 0) return;
            emit_from_worker(host, channel, json{{"event", "Progress"}, {"data", {{"chunkLength", unreported}}}});
            unreported = 0;
            last_report = std::chrono::steady_clock::now();
        };
        app::DownloadProgress progress;
        // When the length is not known, data stays an empty object and contentLength is left out,
        // so the page has to cope without a total.
        progress.started = [&](std::optional<std::uint64_t> length) {
            json data = json::object();
            if (length) data["contentLength"] = *length;
            emit_from_worker(host, channel, json{{"event", "Started"}, {"data", data}});
        };
        progress.chunk = [&](std::uint64_t length) {
            unreported += length;
            if (std::chrono::steady_clock::now() - last_report >= kProgressInterval) report();
        };
        // Sends the remainder first, as the last pieces may have come within the 50 ms. The chunk
        // lengths the page has added up are then complete when "Finished" arrives.
        progress.finished = [&] {
            report();
            emit_from_worker(host, channel, json{{"event", "Finished"}});
        };
        const app::HttpsClientSettings client{state.settings.ca_file};
        // Adds the client settings to the download, so the installing code can fetch a file
        // without knowing about them.
        const auto download = [&](const std::string& url, const fs::path& file, const app::DownloadProgress& events) {
            return app::https_download(url, file, events, client);
        };
        return app::download_and_install_update(update, *key, *target, download, progress);
    }

    std::shared_ptr<State> state_;
};

}  // namespace

UpdaterSettings default_updater_settings() {
    const auto& config = app::updater_config();
    return UpdaterSettings{{std::string(config.endpoint)}, std::string(config.pubkey), {}};
}

std::unique_ptr<Extension> make_updater_extension(UpdaterSettings settings) {
    return std::make_unique<UpdaterExtension>(std::move(settings));
}

void finish_interrupted_updates() {
    // A program started from its build folder has no install folder, and nothing to finish.
    const auto target = app::install_target_of(running_program());
    if (!target) return;
    // Failures go to stderr and are not returned, so the caller is not told of them.
    for (const auto& failure : app::recover_interrupted_updates(target->prefix)) std::fprintf(stderr, "%s\n", failure.c_str());
}

}  // namespace quillory::host
