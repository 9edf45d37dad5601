/*
 * Turns GTK's drag signals on the web view into enter, over, drop and leave stages for the host,
 * which handle_file_drop translates into page events. The first motion of a file drag requests its
 * URI list, and enter is reported once on_data receives it; later motions report over. A drop
 * requests the list again, and a leave is held back by a timer. The four handlers share one
 * DragState, owned by the view.
 */
#include "host/file_drop.hpp"

#include <gtk/gtk.h>

#include "app/desktop/drop_payload.hpp"

namespace quillory::host {
namespace {

// GTK reports drag-leave just before drag-drop; a leave is reported only when no drop follows soon.
constexpr guint kLeaveDelayMs = 60;

// Tells on_data which request the arriving data answers, as the signal itself does not say. None
// means that these handlers asked for nothing.
enum class Pending { None, Enter, Drop };

struct DragState {
    Host* host = nullptr;
    GdkDragContext* drag = nullptr;  // the file drag under way, not owned
    bool entered = false;            // the enter stage was reported
    Pending pending = Pending::None;
    double x = 0.0;
    double y = 0.0;
    guint leave_timer = 0;
};

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

// A source widget exists only for drags begun inside this program. Atoms are interned, so
// comparing them directly is enough.
bool is_outside_file_drag(GdkDragContext* drag) {
    if (gtk_drag_get_source_widget(drag) != nullptr) return false;
    for (GList* target = gdk_drag_context_list_targets(drag); target != nullptr; target = target->next) {
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list_atom()) return true;
    }
    return false;
}

// GTK gives logical coordinates; the stages carry device pixels. At scale factor 2 the point (100,
// 50) becomes (200, 100).
void set_position(DragState& state, GtkWidget* view, gint x, gint y) {
    const int scale = gtk_widget_get_scale_factor(view);
    state.x = static_cast<double>(x) * scale;
    state.y = static_cast<double>(y) * scale;
}

void reset(DragState& state) {
    if (state.leave_timer != 0) g_source_remove(state.leave_timer);
    state.leave_timer = 0;
    state.drag = nullptr;
    state.entered = false;
    state.pending = Pending::None;
}

// FALSE leaves the drag to the other handlers of the view; TRUE claims it. A different drag
// context starts from a cleared state.
gboolean on_motion(GtkWidget* view, GdkDragContext* drag, gint x, gint y, guint time, gpointer data) {
    auto& state = *static_cast<DragState*>(data);
    if (drag != state.drag) {
        if (!is_outside_file_drag(drag)) return FALSE;
        reset(state);
        state.drag = drag;
    }
    if (state.leave_timer != 0) {
        // The pointer came back before the leave was reported: the same drag goes on.
        g_source_remove(state.leave_timer);
        state.leave_timer = 0;
    }
    set_position(state, view, x, y);
    // While the list is still on its way, motions only update the position, so enter is reported
    // with the latest one and no over comes before it.
    if (!state.entered && state.pending == Pending::None) {
        state.pending = Pending::Enter;
        gtk_drag_get_data(view, drag, uri_list_atom(), time);
    } else if (state.entered) {
        state.host->file_drag({FileDragEvent::Stage::Over, {}, state.x, state.y});
    }
    // A motion handler that returns TRUE has to give the drag's status itself; this offers a copy.
    gdk_drag_status(drag, GDK_ACTION_COPY, time);
    return TRUE;
}

void on_leave(GtkWidget* view, GdkDragContext* drag, guint, gpointer data) {
    auto& state = *static_cast<DragState*>(data);
    if (drag != state.drag) return;
    // Stopped here so that later handlers do not see the leave of a drag that was claimed.
    g_signal_stop_emission_by_name(view, "drag-leave");
    if (state.leave_timer != 0) return;
    state.leave_timer = g_timeout_add(kLeaveDelayMs, [](gpointer data) -> gboolean {
        auto& state = *static_cast<DragState*>(data);
        // Cleared before reset, which would otherwise remove the very source that is running.
        state.leave_timer = 0;
        const bool was_entered = state.entered;
        reset(state);
        // A drag that left before its list arrived was never announced, so its end is not reported
        // either.
        if (was_entered) state.host->file_drag({FileDragEvent::Stage::Leave, {}, 0.0, 0.0});
        return G_SOURCE_REMOVE;
    }, data);
}

// The drag is checked afresh when it is not the tracked one, because the leave timer may already
// have cleared the state.
gboolean on_drop(GtkWidget* view, GdkDragContext* drag, gint x, gint y, guint time, gpointer data) {
    auto& state = *static_cast<DragState*>(data);
    if (drag != state.drag && !is_outside_file_drag(drag)) return FALSE;
    if (state.leave_timer != 0) g_source_remove(state.leave_timer);
    state.leave_timer = 0;
    state.drag = drag;
    set_position(state, view, x, y);
    state.pending = Pending::Drop;
    // The list is requested again because the paths from the enter stage were handed to the host
    // and not kept.
    gtk_drag_get_data(view, drag, uri_list_atom(), time);
    return TRUE;
}

void on_data(GtkWidget* view, GdkDragContext* drag, gint, gint, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
    auto& state = *static_cast<DragState*>(data);
    // Data for another drag, or data arriving after a reset, is not consumed here.
    if (drag != state.drag || state.pending == Pending::None) return;
    g_signal_stop_emission_by_name(view, "drag-data-received");
    gchar** uris = gtk_selection_data_get_uris(selection);
    auto dragged = paths_from_uris(uris);
    g_strfreev(uris);
    const auto pending = state.pending;
    state.pending = Pending::None;
    if (pending == Pending::Enter) {
        state.entered = true;
        state.host->file_drag({FileDragEvent::Stage::Enter, std::move(dragged.paths), state.x, state.y});
        return;
    }
    const double x = state.x;
    const double y = state.y;
    // The state is cleared before the drag is finished and the host is told, so anything those
    // calls set off finds no drag under way.
    reset(state);
    gtk_drag_finish(drag, TRUE, FALSE, time);
    state.host->file_drag({FileDragEvent::Stage::Drop, std::move(dragged.paths), x, y, std::move(dragged.skipped)});
}

}  // namespace

// A null list gives an empty result. Escapes are decoded, so a file URI ending in a%20b.txt yields
// a path ending in "a b.txt".
DraggedPaths paths_from_uris(const char* const* uris) {
    DraggedPaths dragged;
    for (; uris != nullptr && *uris != nullptr; ++uris) {
        gchar* path = g_filename_from_uri(*uris, nullptr, nullptr);
        if (path == nullptr) continue;
        if (g_utf8_validate(path, -1, nullptr)) {
            dragged.paths.emplace_back(path);
        } else {
            gchar* shown = g_utf8_make_valid(path, -1);
            dragged.skipped.emplace_back(shown);
            g_free(shown);
        }
        g_free(path);
    }
    return dragged;
}

void attach_file_drag_handlers(Host& host, GtkWidget* view) {
    auto* state = new DragState{};
    state->host = &host;
    // The state is freed with the view, and reset cancels a waiting leave timer first, which would
    // otherwise fire on freed memory. The host is kept by address and must outlive the view.
    g_object_set_data_full(G_OBJECT(view), "quillory-file-drag", state, [](gpointer data) {
        auto* state = static_cast<DragState*>(data);
        reset(*state);
        delete state;
    });
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), state);
}

void handle_file_drop(Host& host, const FileDragEvent& event) {
    switch (event.stage) {
    case FileDragEvent::Stage::Enter:
        host.emit(app::kFileDropHoverEvent, app::file_drop_payload_json(event.paths, event.x, event.y));
        break;
    case FileDragEvent::Stage::Over:
        // Over shares the hover event with enter but carries no paths, so the page has to remember
        // those from the first one.
        host.emit(app::kFileDropHoverEvent, app::file_drop_payload_json({}, event.x, event.y));
        break;
    case FileDragEvent::Stage::Drop:
        host.emit(app::kFileDropEvent, app::file_drop_payload_json(event.paths, event.x, event.y, event.skipped));
        break;
    case FileDragEvent::Stage::Leave:
        host.emit(app::kFileDropCancelledEvent, app::kFileDropCancelledPayload);
        break;
    }
}

}  // namespace quillory::host
