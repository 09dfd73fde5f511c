#include "platform/gtk/operations.hpp"

#include "framework/permissions.hpp"

namespace qj::gtk {

namespace {

std::string text_argument(nlohmann::json const& args, char const* key)
{
    auto found = args.find(key);
    return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}

void run_operation(GtkFramework& framework, NativeWindow& window, std::string const& module,
                   std::string const& operation, nlohmann::json const& args, std::unique_ptr<Responder> responder)
{
    auto const& config = framework.config();
    if (!is_operation_permitted(config.permissions, window.label, module, operation)) {
        responder->reject_text(module + "." + operation + " not allowed on window " + window.label);
        return;
    }
    auto* native = GTK_WINDOW(window.window);
    auto& windows = framework.gtk_windows();

    if (module == "app") {
        if (operation == "version")
            return responder->resolve(config.version);
        if (operation == "name")
            return responder->resolve(config.product_name);
        if (operation == "identifier")
            return responder->resolve(config.identifier);
        if (operation == "framework_version")
            return responder->resolve(config.version);
    } else if (module == "window") {
        if (operation == "title")
            return responder->resolve(gtk_window_get_title(native) ? gtk_window_get_title(native) : "");
        if (operation == "set_title") {
            gtk_window_set_title(native, text_argument(args, "title").c_str());
            return responder->resolve(nullptr);
        }
        if (operation == "close") {
            responder->resolve(nullptr);
            windows.request_close(window.label);
            return;
        }
        if (operation == "destroy") {
            responder->resolve(nullptr);
            gtk_widget_destroy(window.window);
            return;
        }
        if (operation == "hide" || operation == "show" || operation == "set_focus" || operation == "unminimize") {
            if (operation == "hide")
                windows.hide(window.label);
            else if (operation == "show")
                windows.show(window.label);
            else if (operation == "set_focus")
                windows.focus(window.label);
            else
                windows.unminimize(window.label);
            return responder->resolve(nullptr);
        }
        if (operation == "is_visible")
            return responder->resolve(static_cast<bool>(gtk_widget_get_visible(window.window)));
        if (operation == "is_maximized")
            return responder->resolve(static_cast<bool>(gtk_window_is_maximized(native)));
        if (operation == "is_focused")
            return responder->resolve(static_cast<bool>(gtk_window_is_active(native)));
        if (operation == "toggle_maximize" || operation == "internal_toggle_maximize") {
            if (gtk_window_is_maximized(native))
                gtk_window_unmaximize(native);
            else
                gtk_window_maximize(native);
            return responder->resolve(nullptr);
        }
        if (operation == "request_user_attention") {
            gtk_window_set_urgency_hint(native, !args.value("type", nlohmann::json()).is_null());
            return responder->resolve(nullptr);
        }
        if (operation == "set_badge_count") {
            // There is no taskbar badge here; the count is kept on the window.
            auto count = args.value("count", nlohmann::json());
            g_object_set_data(G_OBJECT(window.window), "qj-badge",
                              GINT_TO_POINTER(count.is_number_integer() ? count.get<int>() : 0));
            return responder->resolve(nullptr);
        }
        if (operation == "start_dragging") {
            GdkDisplay* display = gtk_widget_get_display(window.window);
            GdkSeat* seat = gdk_display_get_default_seat(display);
            GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
            int x = 0, y = 0;
            if (pointer)
                gdk_device_get_position(pointer, nullptr, &x, &y);
            gtk_window_begin_move_drag(native, 1, x, y, GDK_CURRENT_TIME);
            return responder->resolve(nullptr);
        }
    } else if (module == "event") {
        if (operation == "emit" || operation == "emit_to") {
            std::optional<std::string> target;
            if (operation == "emit_to")
                target = text_argument(args, "target");
            windows.emit(text_argument(args, "event"), args.value("payload", nlohmann::json()), target);
            return responder->resolve(nullptr);
        }
        if (operation == "listen" || operation == "unlisten")
            return responder->resolve(nullptr);   // listeners live in the page
    } else if (module == "process") {
        if (operation == "restart") {
            responder->resolve(nullptr);
            framework.exit(true);
            return;
        }
    }
    responder->reject_text(module + "." + operation + " is not available on this platform");
}

}
