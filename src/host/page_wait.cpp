#include "host/page_wait.hpp"

#include <webkit2/webkit2.h>

namespace quillory::host {
namespace {

// Shared by the timer and the script's answer; freed when both have let go of it. An answer that
// comes after the timeout only lets go, so it never reaches `done` (or what `done` has ended).
struct PageWait {
    std::function<void()> done;
    GCancellable* cancellable = g_cancellable_new();
    guint timer = 0;
    bool finished = false;
    int holders = 2;
};

void let_go(PageWait* wait) {
    if (--wait->holders > 0) return;
    g_object_unref(wait->cancellable);
    delete wait;
}

void finish(PageWait* wait) {
    if (wait->finished) return;
    wait->finished = true;
    g_cancellable_cancel(wait->cancellable);
    auto done = std::move(wait->done);
    done();
}

gboolean on_timeout(gpointer data) {
    auto* wait = static_cast<PageWait*>(data);
    wait->timer = 0;
    finish(wait);
    let_go(wait);
    return G_SOURCE_REMOVE;
}

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
    auto* wait = static_cast<PageWait*>(data);
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
        g_object_unref(value);
    }
    g_clear_error(&error);
    if (wait->timer != 0) {
        g_source_remove(wait->timer);
        wait->timer = 0;
        let_go(wait);
    }
    finish(wait);
    let_go(wait);
}

}  // namespace

void run_in_page_then(WebKitWebView* view, const std::string& body, unsigned timeout_ms, std::function<void()> done) {
    auto* wait = new PageWait{std::move(done)};
    wait->timer = g_timeout_add(timeout_ms, on_timeout, wait);
    webkit_web_view_call_async_javascript_function(view, body.c_str(), static_cast<gssize>(body.size()), nullptr,
                                                   nullptr, nullptr, wait->cancellable, on_answer, wait);
}

}  // namespace quillory::host
