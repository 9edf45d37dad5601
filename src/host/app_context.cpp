/*
 * Checks that the built-in files can serve the window's page and bundles them with the icon,
 * either directly or on a new thread. The threaded form shares a job on the caller's stack with
 * the thread, which writes the result there. The caller joins before it reads the result or
 * returns, so the job needs no lock and outlives its user.
 */
#include "host/app_context.hpp"

#include <pthread.h>

#include "app/config/app_config.hpp"
#include "host/builtin_files.hpp"

namespace quillory::host {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

struct ContextJob {
    std::span<const BuiltinFile> files;
    std::span<const unsigned char> window_icon_png;
    // Holds an error until the thread stores the outcome, so an unfilled job cannot pass for a
    // built context.
    std::expected<AppContext, std::string> result = std::unexpected(std::string("not built"));
};

}  // namespace

std::expected<AppContext, std::string> app_context(std::span<const BuiltinFile> files,
                                                   std::span<const unsigned char> window_icon_png) {
    const auto page = app::main_window_config().page;
    const auto* entry = find_builtin_file(files, page);
    // The lookup falls back to the entry page, so a non-null entry may be another file; comparing
    // the path rules that out. Serving it once proves that it decompresses.
    if (entry == nullptr || entry->path != page || !serve_builtin_file(files, page)) {
        return std::unexpected("the built-in files hold no readable " + std::string(page));
    }
    return AppContext{files, window_icon_png};
}

std::expected<AppContext, ContextFailure> build_context_on_thread(std::span<const BuiltinFile> files,
                                                                 std::span<const unsigned char> window_icon_png) {
    ContextJob job{files, window_icon_png};
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) != 0) {
        return std::unexpected(ContextFailure{ContextFailure::Kind::ThreadNotCreated, "unable to create thread with 8MiB stack"});
    }
    // If the stack size is refused, the && skips pthread_create, so `thread` is set and may be
    // joined only when `created` is true.
    const bool created = pthread_attr_setstacksize(&attributes, kContextStackBytes) == 0 &&
                         pthread_create(&thread, &attributes, [](void* data) -> void* {
                             pthread_setname_np(pthread_self(), "app-context");
                             auto* job = static_cast<ContextJob*>(data);
                             job->result = app_context(job->files, job->window_icon_png);
                             return nullptr;
                         }, &job) == 0;
    // The attributes matter only during creation and are released on both outcomes.
    pthread_attr_destroy(&attributes);
    if (!created) {
        return std::unexpected(ContextFailure{ContextFailure::Kind::ThreadNotCreated, "unable to create thread with 8MiB stack"});
    }
    pthread_join(thread, nullptr);
    if (!job.result) return std::unexpected(ContextFailure{ContextFailure::Kind::BuildFailed, job.result.error()});
    return *job.result;
}

}  // namespace quillory::host
