/*
 * Copies an event into a heap record that an idle source on the default main context emits once
 * and then deletes.
 */
#include "host/worker_events.hpp"

#include <glib.h>

namespace quillory::host {
namespace {

// The host is only pointed to and must outlive the queued event; the strings are the record's own.
struct PendingEvent {
    Host* host;
    std::string event;
    std::string payload;
};

}  // namespace

void emit_from_worker(Host& host, std::string event, const nlohmann::json& payload) {
    auto* pending = new PendingEvent{&host, std::move(event), payload.dump()};
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
        auto* pending = static_cast<PendingEvent*>(data);
        pending->host->emit(pending->event, pending->payload);
        delete pending;
        return G_SOURCE_REMOVE;
    }, pending, nullptr);
}

}  // namespace quillory::host
