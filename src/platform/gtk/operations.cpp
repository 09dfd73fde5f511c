/*
 * Answers the calls a page makes by module and operation name. Every call enters through
 * run_operation, which checks the window's permission, then the module's extension, and only then
 * picks a branch by module. A branch answers through the responder, passes the responder to a
 * dialog or updater function that takes over the answer, or finds no match and falls to the
 * rejection at the end. Window queries and path operations sit in helpers that return whether they
 * answered, so an unknown name there reaches the same rejection. Sizes and positions are turned
 * from GTK's layout pixels into device pixels on the way out.
 */
#include "platform/gtk/operations.hpp"

#include "framework/path_operations.hpp"
#include "framework/permissions.hpp"
#include "platform/gtk/dialogs.hpp"
#include "platform/gtk/notifications.hpp"
#include "platform/gtk/updater_operations.hpp"

#include <unistd.h>

#include <filesystem>

namespace qj::gtk {

namespace {

// A missing key and a value that is not a string both read as empty text, so callers cannot tell
// them apart from an empty string the page sent.
std::string text_argument(nlohmann::json const& args, char const* key)
{
    auto found = args.find(key);
    return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Keeps the order of the strings and drops other items without an error: ["a", 3, "b"] gives "a"
// and "b". A missing key or a value that is not an array gives an empty list.
std::vector<std::string> text_list_argument(nlohmann::json const& args, char const* key)
{
    std::vector<std::string> out;
    auto found = args.find(key);
    if (found != args.end() && found->is_array())
        for (auto const& item : *found)
            if (item.is_string())
                out.push_back(item.get<std::string>());
    return out;
}

// The extension each module belongs to; the core modules need none.
std::optional<Extension> extension_of(std::string const& module)
{
    if (module == "dialog")
        return Extension::Dialog;
    if (module == "notification")
        return Extension::Notification;
    if (module == "updater")
        return Extension::Updater;
    if (module == "process")
        return Extension::Process;
    // An unknown module also ends here. It passes the extension check and is turned away by the
    // rejection at the end of run_operation.
    return std::nullopt;
}

std::string home_folder()
{
    char const* home = g_get_home_dir();
    return home ? home : "";
}

// GLib answers null for a folder the user's XDG settings do not name. The fallback is then placed
// below the home folder: with home "/home/u", the desktop becomes "/home/u/Desktop". The folder is
// only named here, not created or checked.
std::string special_folder(GUserDirectory which, char const* fallback)
{
    if (char const* folder = g_get_user_special_dir(which))
        return folder;
    return home_folder() + "/" + fallback;
}

// The user's and the program's base folders by the names the pages use.
std::optional<std::string> base_folder(std::string const& name, BuiltInConfig const& config)
{
    if (name == "home")
        return home_folder();
    if (name == "desktop")
        return special_folder(G_USER_DIRECTORY_DESKTOP, "Desktop");
    if (name == "document")
        return special_folder(G_USER_DIRECTORY_DOCUMENTS, "Documents");
    if (name == "download")
        return special_folder(G_USER_DIRECTORY_DOWNLOAD, "Downloads");
    // The program's own folder below the user's data folder, kept apart by the configured
    // identifier. Nothing here creates it, so the path may name a folder that does not exist yet.
    if (name == "appData")
        return std::string(g_get_user_data_dir()) + "/" + config.identifier;
    if (name == "temp") {
        // The error_code overload returns an empty path instead of throwing, for example when
        // TMPDIR names something that is not a folder. The empty path then selects "/tmp".
        std::error_code ignored;
        auto temp = std::filesystem::temp_directory_path(ignored);
        return temp.empty() ? std::string("/tmp") : temp.string();
    }
    return std::nullopt;
}

// Relative paths in the path module's "resolve" start from here. The current folder can be
// unreadable, for instance after it was deleted; the error_code overload then gives an empty path,
// and "/" keeps the base absolute.
std::string working_folder()
{
    std::error_code ignored;
    auto folder = std::filesystem::current_path(ignored);
    return folder.empty() ? std::string("/") : folder.string();
}

nlohmann::json size_of(int width, int height) { return {{"width", width}, {"height", height}}; }
nlohmann::json point_of(int x, int y) { return {{"x", x}, {"y", y}}; }

// GDK gives the geometry in layout pixels, so size and position are multiplied by the monitor's
// own scale: a monitor of 1280 by 720 at scale 2 is reported as 2560 by 1440. No monitor becomes
// JSON null, which lets callers pass on GDK's null results directly, and an unknown model gives a
// null name.
nlohmann::json monitor_of(GdkMonitor* monitor)
{
    if (!monitor)
        return nullptr;
    GdkRectangle area {};
    gdk_monitor_get_geometry(monitor, &area);
    int scale = gdk_monitor_get_scale_factor(monitor);
    char const* model = gdk_monitor_get_model(monitor);
    return {{"name", model ? nlohmann::json(model) : nlohmann::json(nullptr)},
            {"size", size_of(area.width * scale, area.height * scale)},
            {"position", point_of(area.x * scale, area.y * scale)},
            {"scaleFactor", scale}};
}

// What a page may ask about its window. Sizes and positions are in device
// pixels, as the pages expect; the scale factor turns them into layout pixels.
bool run_window_query(GtkFramework& framework, NativeWindow& window, std::string const& operation,
                      nlohmann::json const& args, Responder& responder)
{
    // Returns true once the responder has been answered and false for an operation not known here,
    // leaving the responder unused for the caller. The form "return responder.resolve(...), true"
    // answers first and then yields true.
    auto* native = GTK_WINDOW(window.window);
    // Null until the widget is realized. The queries below that need it then answer with zeros,
    // false flags or a null monitor instead of passing null to GDK.
    GdkWindow* surface = gtk_widget_get_window(window.window);
    GdkDisplay* display = gtk_widget_get_display(window.window);
    int scale = gtk_widget_get_scale_factor(window.window);
    auto state = surface ? gdk_window_get_state(surface) : GdkWindowState(0);

    // The window's size as GTK counts it, without the frame a window manager adds. At scale 2, a
    // window of 800 by 600 answers 1600 by 1200.
    if (operation == "inner_size") {
        int width = 0, height = 0;
        gtk_window_get_size(native, &width, &height);
        return responder.resolve(size_of(width * scale, height * scale)), true;
    }
    // The frame extents take in the window manager's title bar and borders, so this can be larger
    // than inner_size.
    if (operation == "outer_size") {
        GdkRectangle frame {};
        if (surface)
            gdk_window_get_frame_extents(surface, &frame);
        return responder.resolve(size_of(frame.width * scale, frame.height * scale)), true;
    }
    // The origin is that of the window's own surface in root coordinates, while outer_position
    // below takes the corner of the surrounding frame.
    if (operation == "inner_position") {
        int x = 0, y = 0;
        if (surface)
            gdk_window_get_origin(surface, &x, &y);
        return responder.resolve(point_of(x * scale, y * scale)), true;
    }
    if (operation == "outer_position") {
        GdkRectangle frame {};
        if (surface)
            gdk_window_get_frame_extents(surface, &frame);
        return responder.resolve(point_of(frame.x * scale, frame.y * scale)), true;
    }
    if (operation == "scale_factor")
        return responder.resolve(scale), true;
    if (operation == "is_fullscreen")
        return responder.resolve((state & GDK_WINDOW_STATE_FULLSCREEN) != 0), true;
    if (operation == "is_minimized")
        return responder.resolve((state & GDK_WINDOW_STATE_ICONIFIED) != 0), true;
    if (operation == "is_always_on_top")
        return responder.resolve((state & GDK_WINDOW_STATE_ABOVE) != 0), true;
    if (operation == "is_resizable" || operation == "is_maximizable")
        return responder.resolve(static_cast<bool>(gtk_window_get_resizable(native))), true;
    if (operation == "is_decorated")
        return responder.resolve(static_cast<bool>(gtk_window_get_decorated(native))), true;
    if (operation == "is_closable")
        return responder.resolve(static_cast<bool>(gtk_window_get_deletable(native))), true;
    // Fixed answers: GTK is not asked about either of these.
    if (operation == "is_minimizable" || operation == "is_enabled")
        return responder.resolve(true), true;
    // Reads the same setting that set_theme writes, so after a page has chosen a theme this
    // reports that choice and not the desktop's.
    if (operation == "theme") {
        gboolean dark = FALSE;
        g_object_get(gtk_widget_get_settings(window.window), "gtk-application-prefer-dark-theme", &dark, nullptr);
        return responder.resolve(dark ? "dark" : "light"), true;
    }
    if (operation == "get_all_windows")
        return responder.resolve(framework.gtk_windows().labels()), true;
    if (operation == "current_monitor")
        return responder.resolve(surface ? monitor_of(gdk_display_get_monitor_at_window(display, surface)) : nullptr),
               true;
    // GDK may know no primary monitor; monitor_of then turns the null into a JSON null.
    if (operation == "primary_monitor")
        return responder.resolve(monitor_of(gdk_display_get_primary_monitor(display))), true;
    if (operation == "available_monitors") {
        auto monitors = nlohmann::json::array();
        for (int index = 0; index < gdk_display_get_n_monitors(display); ++index)
            monitors.push_back(monitor_of(gdk_display_get_monitor(display, index)));
        return responder.resolve(monitors), true;
    }
    // The reverse of the scaling used for answers: the page gives device pixels and GDK wants
    // layout pixels. At scale 2, x = 2561 becomes 1280.5 and is cut to 1280. The scale is that of
    // the asking window. For a point outside all monitors GDK picks one close to it.
    if (operation == "monitor_from_point") {
        int x = args.value("x", 0.0) / scale;
        int y = args.value("y", 0.0) / scale;
        return responder.resolve(monitor_of(gdk_display_get_monitor_at_point(display, x, y))), true;
    }
    // A display without a seat or pointer answers 0, 0 rather than rejecting the call.
    if (operation == "cursor_position") {
        GdkSeat* seat = gdk_display_get_default_seat(display);
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        int x = 0, y = 0;
        if (pointer)
            gdk_device_get_position(pointer, nullptr, &x, &y);
        return responder.resolve(point_of(x * scale, y * scale)), true;
    }
    return false;
}

// Follows the same contract as run_window_query: true means the responder has been answered, false
// that the operation is unknown.
bool run_path_operation(BuiltInConfig const& config, std::string const& operation, nlohmann::json const& args,
                        Responder& responder)
{
    if (operation == "resolve_directory") {
        auto name = text_argument(args, "directory");
        auto folder = base_folder(name, config);
        if (!folder) {
            // A rejection is an answer too, so this returns true. Returning false would make
            // run_operation reject the same call a second time.
            responder.reject_text("\"" + name + "\" is not a base folder.");
            return true;
        }
        // The part below the base folder is optional; without it the folder itself is the answer.
        auto below = text_argument(args, "path");
        responder.resolve(below.empty() ? *folder : join_paths({*folder, below}));
        return true;
    }
    if (operation == "join")
        return responder.resolve(join_paths(text_list_argument(args, "paths"))), true;
    if (operation == "resolve")
        return responder.resolve(resolve_paths(working_folder(), text_list_argument(args, "paths"))), true;
    if (operation == "normalize")
        return responder.resolve(normalize_path(text_argument(args, "path"))), true;
    if (operation == "dirname")
        return responder.resolve(path_dirname(text_argument(args, "path"))), true;
    // "ext" may be left out; it then arrives as empty text.
    if (operation == "basename")
        return responder.resolve(path_basename(text_argument(args, "path"), text_argument(args, "ext"))), true;
    if (operation == "extname")
        return responder.resolve(path_extname(text_argument(args, "path"))), true;
    if (operation == "is_absolute")
        return responder.resolve(path_is_absolute(text_argument(args, "path"))), true;
    return false;
}

}

// The responder is owned here. The query and path helpers only borrow it, so it is still here for
// the final rejection when they return false; the dialog and updater functions take it over by
// move, and those branches must return at once because the pointer is empty afterwards.
void run_operation(GtkFramework& framework, NativeWindow& window, std::string const& module,
                   std::string const& operation, nlohmann::json const& args, std::unique_ptr<Responder> responder)
{
    auto const& config = framework.config();
    if (!is_operation_permitted(config.permissions, window.label, module, operation)) {
        responder->reject_text(module + "." + operation + " not allowed on window " + window.label);
        return;
    }
    // Runs after the permission check, so a window without permission gets the permission message
    // whether or not the extension is registered. Modules that extension_of does not list skip
    // this test.
    if (auto extension = extension_of(module); extension && !framework.has_extension(*extension)) {
        responder->reject_text("The " + module + " extension is not registered.");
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
        if (operation == "framework_version") {
            // The desktop layer is this build's own; the engine under it is what varies.
            return responder->resolve(std::to_string(webkit_get_major_version()) + "." +
                                      std::to_string(webkit_get_minor_version()) + "." +
                                      std::to_string(webkit_get_micro_version()));
        }
        if (operation == "supports_multiple_windows")
            return responder->resolve(true);
    } else if (module == "window") {
        // GTK gives null for a window that never had a title, and the page then gets empty text.
        if (operation == "title")
            return responder->resolve(gtk_window_get_title(native) ? gtk_window_get_title(native) : "");
        if (operation == "set_title") {
            gtk_window_set_title(native, text_argument(args, "title").c_str());
            return responder->resolve(nullptr);
        }
        // The answer goes out before the close is requested, while the page that asked is still
        // there to receive it.
        if (operation == "close") {
            responder->resolve(nullptr);
            windows.request_close(window.label);
            return;
        }
        // Unlike "close", this destroys the widget directly instead of going through
        // request_close. The reply must come first, and neither the window nor its view may be
        // used after the destroy call.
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
        // Both names do the same thing. The direction comes from the window's current state, so no
        // state is kept here.
        if (operation == "toggle_maximize" || operation == "internal_toggle_maximize") {
            if (gtk_window_is_maximized(native))
                gtk_window_unmaximize(native);
            else
                gtk_window_maximize(native);
            return responder->resolve(nullptr);
        }
        // A missing or null "type" clears the hint and any other value sets it; the kind of
        // attention asked for makes no difference.
        if (operation == "request_user_attention") {
            gtk_window_set_urgency_hint(native, !args.value("type", nlohmann::json()).is_null());
            return responder->resolve(nullptr);
        }
        if (operation == "set_badge_count") {
            // There is no taskbar badge here; the count is kept on the window.
            auto count = args.value("count", nlohmann::json());
            // The number itself is packed into the pointer, so nothing is allocated and nothing
            // needs freeing. A count of 0 packs to a null pointer, which removes the entry from
            // the object.
            g_object_set_data(G_OBJECT(window.window), "qj-badge",
                              GINT_TO_POINTER(count.is_number_integer() ? count.get<int>() : 0));
            return responder->resolve(nullptr);
        }
        if (operation == "set_theme") {
            // The native menu bar and dialogs follow GTK's dark preference; the
            // page's choice of "light" or "dark" sets it for the whole program,
            // and "system" (null) gives back what the system had.
            GtkSettings* settings = gtk_widget_get_settings(window.window);
            constexpr char const* system_key = "qj-system-prefers-dark";
            // The desktop's preference is noted once, before the first change made here; noting it
            // later would record a page's choice as the system's. It is stored as 2 for dark and 1
            // for light, because 0 would look the same as no entry at all.
            if (!g_object_get_data(G_OBJECT(settings), system_key)) {
                gboolean system_dark = FALSE;
                g_object_get(settings, "gtk-application-prefer-dark-theme", &system_dark, nullptr);
                g_object_set_data(G_OBJECT(settings), system_key, GINT_TO_POINTER(system_dark ? 2 : 1));
            }
            auto theme = args.value("theme", nlohmann::json());
            // Any value other than "dark" and "light" falls back to the noted preference. On a
            // light desktop the first call stores 1; after "dark" has been set, a null theme tests
            // 1 == 2 and the setting goes back to light.
            gboolean dark = theme == "dark" ? TRUE
                            : theme == "light"
                                ? FALSE
                                : GPOINTER_TO_INT(g_object_get_data(G_OBJECT(settings), system_key)) == 2;
            g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
            return responder->resolve(nullptr);
        }
        // The pointer's position stays in layout pixels here, unlike in cursor_position, because
        // GTK takes root coordinates in its own units. The 1 is the primary mouse button. No event
        // is at hand to supply a timestamp, hence GDK_CURRENT_TIME.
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
        // Tried after the operations above, with the responder only lent: when the query is
        // unknown as well, control leaves the chain and reaches the final rejection.
        if (run_window_query(framework, window, operation, args, *responder))
            return;
    } else if (module == "event") {
        if (operation == "emit" || operation == "emit_to") {
            // An empty optional stands for an event without a target. For "emit_to" the optional
            // is always filled, so a call that leaves out "target" passes an empty label and does
            // not turn into a plain "emit". A missing payload is sent as null.
            std::optional<std::string> target;
            if (operation == "emit_to")
                target = text_argument(args, "target");
            windows.emit(text_argument(args, "event"), args.value("payload", nlohmann::json()), target);
            return responder->resolve(nullptr);
        }
        if (operation == "listen" || operation == "unlisten") {
            // Listeners live in the page; the shell only needs to know that a
            // page wants its window's close requests handed to it.
            // Listening again after a handed close means the page kept its
            // window (the user chose to stay): its next close is handed too.
            if (text_argument(args, "event") == "close-requested") {
                window.page_holds_close = operation == "listen";
                window.close_handed_at = 0;
            }
            return responder->resolve(nullptr);
        }
    } else if (module == "path") {
        if (run_path_operation(config, operation, args, *responder))
            return;
    } else if (module == "dialog") {
        // These three take over the responder, so the answer is given by the dialog code and not
        // by this function.
        if (operation == "open")
            return open_dialog(framework, window, args, std::move(responder));
        if (operation == "save")
            return save_dialog(framework, window, args, std::move(responder));
        if (operation == "message")
            return message_dialog(framework, window, args, std::move(responder));
    } else if (module == "notification") {
        // Nothing here asks the user for leave to notify: it is always granted.
        if (operation == "is_permission_granted")
            return responder->resolve(true);
        if (operation == "request_permission" || operation == "permission_state" ||
            operation == "check_permissions")
            return responder->resolve("granted");
        // send_notification returns nothing, so the page gets the same empty answer even when the
        // notification was dropped.
        if (operation == "notify" || operation == "show") {
            send_notification(G_APPLICATION(framework.gtk_application()), text_argument(args, "title"),
                              text_argument(args, "body"));
            return responder->resolve(nullptr);
        }
    } else if (module == "updater") {
        // One updater object belongs to the framework and serves calls from every window. It takes
        // over the responder of each operation below.
        auto& updater = framework.updater_operations();
        if (operation == "check")
            return updater.check(framework, std::move(responder));
        if (operation == "download")
            return updater.download(framework, args, std::move(responder));
        if (operation == "install")
            return updater.install(framework, args, std::move(responder));
        if (operation == "download_and_install")
            return updater.download_and_install(framework, args, std::move(responder));
    } else if (module == "process") {
        // Answered first, because nothing after the exit call could be relied on to reach the
        // page.
        if (operation == "restart") {
            responder->resolve(nullptr);
            framework.exit(true);
            return;
        }
    }
    // Reached by an unknown module and by a known module with an unknown operation. Each branch
    // that has answered or passed on the responder must return before this line, or the call would
    // be answered twice or through an empty pointer.
    responder->reject_text(module + "." + operation + " is not available on this platform");
}

}
