/*
 * Follows a file drag across a window's web view and reports it to that window's page. One
 * DropState per view carries the phase between the GTK signals: the first motion asks for the
 * drag's data, its arrival reports the entry, later motions report the position, and the drop asks
 * for the data again. Both requests are answered in on_drag_data_received, which tells them apart
 * by the phase. Drags not taken here pass on to the view's other handlers.
 */
#include "platform/gtk/drops.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace qj::gtk {

namespace {

constexpr char const* drop_event = "drag-drop";

// Entering and Dropping each wait for requested data; Hovering means the page has been told of the
// entry. A finished drop or a real leave returns to Idle.
enum class Phase { Idle, Entering, Hovering, Dropping };

struct DropState {
    GtkFramework* framework;
    std::string label;
    Phase phase = Phase::Idle;
    // The queued leave's source id, 0 when none is queued. It is zeroed when the source ends, as
    // an ended source must not be removed again.
    guint pending_leave = 0;
};

GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

// Only drags from other programs that carry file addresses are ours to take.
bool is_outside_file_drag(GtkWidget*, GdkDragContext* context)
{
    if (gtk_drag_get_source_widget(context) != nullptr)
        return false;
    return g_list_find(gdk_drag_context_list_targets(context), uri_list_target()) != nullptr;
}

nlohmann::json position(int x, int y) { return {{"x", x}, {"y", y}}; }

void emit(DropState& state, nlohmann::json payload)
{
    state.framework->gtk_windows().emit(drop_event, payload, state.label);
}

std::vector<std::string> local_paths(GtkSelectionData* data)
{
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uri && *uri; ++uri) {
        // An address that is no local file yields null and is skipped; escapes are decoded, so
        // "a%20b.csv" becomes "a b.csv".
        gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);   // file:// on this machine only
        if (path && path[0] == '/')
            paths.emplace_back(path);
        g_free(path);
    }
    g_strfreev(uris);
    return paths;
}

void cancel_pending_leave(DropState& state)
{
    if (state.pending_leave) {
        g_source_remove(state.pending_leave);
        state.pending_leave = 0;
    }
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data)
{
    auto& state = *static_cast<DropState*>(data);
    if (!is_outside_file_drag(widget, context))
        return FALSE;
    // Motion after a leave means the drag came back before the leave was reported, so the page
    // sees one unbroken hover.
    cancel_pending_leave(state);
    if (state.phase == Phase::Idle) {
        // The paths come with the data, asked for once per entry.
        state.phase = Phase::Entering;
        gtk_drag_get_data(widget, context, uri_list_target(), time);
    } else if (state.phase == Phase::Hovering) {
        emit(state, {{"type", "over"}, {"position", position(x, y)}});
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data)
{
    auto& state = *static_cast<DropState*>(data);
    if (state.phase == Phase::Idle || gtk_drag_get_source_widget(context) != nullptr)
        return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK leaves right before every drop; only a leave that no drop follows counts.
    cancel_pending_leave(state);
    state.pending_leave = g_idle_add(
        [](gpointer data) -> gboolean {
            auto& state = *static_cast<DropState*>(data);
            state.pending_leave = 0;
            if (state.phase != Phase::Dropping) {
                state.phase = Phase::Idle;
                emit(state, {{"type", "leave"}});
            }
            return G_SOURCE_REMOVE;
        },
        &state);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data)
{
    auto& state = *static_cast<DropState*>(data);
    if (!is_outside_file_drag(widget, context))
        return FALSE;
    cancel_pending_leave(state);
    state.phase = Phase::Dropping;
    // Asked for again because the paths from the entry are not kept; gtk_drag_finish waits for
    // this answer.
    gtk_drag_get_data(widget, context, uri_list_target(), time);
    return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection,
                           guint, guint time, gpointer data)
{
    auto& state = *static_cast<DropState*>(data);
    // Data arriving when none is awaited, for example after a leave has reset the phase, is not
    // taken.
    if (state.phase != Phase::Entering && state.phase != Phase::Dropping)
        return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    auto paths = local_paths(selection);
    if (state.phase == Phase::Entering) {
        state.phase = Phase::Hovering;
        emit(state, {{"type", "enter"}, {"paths", paths}, {"position", position(x, y)}});
        return;
    }
    // Only a drop widens the scope, not hovering, and it does so before the event goes out, so the
    // page can use the paths at once.
    auto& scope = state.framework->asset_scope();
    for (auto const& path : paths) {
        std::error_code ignored;
        if (std::filesystem::is_directory(path, ignored))
            scope.allow_directory(path);
        else
            scope.allow_file(path);
    }
    state.phase = Phase::Idle;
    emit(state, {{"type", "drop"}, {"paths", paths}, {"position", position(x, y)}});
    // Success means at least one local path; the FALSE tells the source not to delete its files,
    // as this is a copy.
    gtk_drag_finish(context, !paths.empty(), FALSE, time);
}

}

void connect_file_drops(GtkFramework& framework, NativeWindow& window)
{
    auto* state = new DropState {&framework, window.label};
    auto* view = GTK_WIDGET(window.view);
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), state);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), state);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), state);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), state);
    // Ties the state to the view's lifetime. A queued leave points to it and must be removed
    // before the delete.
    g_object_set_data_full(G_OBJECT(view), "qj-drops", state, [](gpointer data) {
        auto* state = static_cast<DropState*>(data);
        cancel_pending_leave(*state);
        delete state;
    });
}

}
