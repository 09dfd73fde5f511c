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

std::string text_argument(nlohmann::json const& args, char const* key)
{
    auto found = args.find(key);
    return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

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
    return std::nullopt;
}

std::string home_folder()
{
    char const* home = g_get_home_dir();
    return home ? home : "";
}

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
    if (name == "appData")
        return std::string(g_get_user_data_dir()) + "/" + config.identifier;
    if (name == "temp") {
        std::error_code ignored;
        auto temp = std::filesystem::temp_directory_path(ignored);
        return temp.empty() ? std::string("/tmp") : temp.string();
    }
    return std::nullopt;
}

std::string working_folder()
{
    std::error_code ignored;
    auto folder = std::filesystem::current_path(ignored);
    return folder.empty() ? std::string("/") : folder.string();
}

bool run_path_operation(BuiltInConfig const& config, std::string const& operation, nlohmann::json const& args,
                        Responder& responder)
{
    if (operation == "resolve_directory") {
        auto name = text_argument(args, "directory");
        auto folder = base_folder(name, config);
        if (!folder) {
            responder.reject_text("\"" + name + "\" is not a base folder.");
            return true;
        }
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
    if (operation == "basename")
        return responder.resolve(path_basename(text_argument(args, "path"), text_argument(args, "ext"))), true;
    if (operation == "extname")
        return responder.resolve(path_extname(text_argument(args, "path"))), true;
    if (operation == "is_absolute")
        return responder.resolve(path_is_absolute(text_argument(args, "path"))), true;
    return false;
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
    } else if (module == "path") {
        if (run_path_operation(config, operation, args, *responder))
            return;
    } else if (module == "dialog") {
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
        if (operation == "notify" || operation == "show") {
            send_notification(G_APPLICATION(framework.gtk_application()), text_argument(args, "title"),
                              text_argument(args, "body"));
            return responder->resolve(nullptr);
        }
    } else if (module == "updater") {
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
        if (operation == "restart") {
            responder->resolve(nullptr);
            framework.exit(true);
            return;
        }
    }
    responder->reject_text(module + "." + operation + " is not available on this platform");
}

}
