/*
 * Carries one Job through a GTask: the pool thread fills in its result, and the completion
 * callback, run by GLib in the main context that was current when the task was created, settles
 * the reply from it.
 */
#include "host/worker.hpp"

#include <gio/gio.h>

#include <optional>

#include "app/desktop/guarded_work.hpp"

namespace quillory::host {
namespace {

struct Job {
    std::function<std::expected<std::string, std::string>()> work;
    Reply reply;
    std::function<void()> then;
    std::optional<std::expected<std::string, std::string>> result;
};

}  // namespace

void run_on_worker(std::function<std::expected<std::string, std::string>()> work, Reply reply,
                   std::function<void()> then) {
    auto* job = new Job{std::move(work), std::move(reply), std::move(then), std::nullopt};
    GTask* task = g_task_new(nullptr, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
        auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
        if (job->result && *job->result) {
            job->reply.resolve(**job->result);
        } else {
            job->reply.reject(job->result ? job->result->error() : "The work did not finish");
        }
        if (job->then) job->then();
    }, nullptr);
    // The task owns the job from here, so the callbacks only borrow it.
    g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<Job*>(data); });
    g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
        auto* job = static_cast<Job*>(data);
        job->result = app::run_guarded(job->work);
        g_task_return_boolean(task, TRUE);
    });
    // GLib keeps its own reference until the completion callback has returned, so dropping this
    // one does not delete the job early.
    g_object_unref(task);
}

}  // namespace quillory::host
