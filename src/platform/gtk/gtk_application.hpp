#pragma once

// CONTEXT: src/platform/gtk implements the framework's ports on GTK 3 and
// WebKitGTK 4.1: the application and its event loop, one web view per native
// window, the app:// scheme serving the embedded files, the asset:// scheme
// serving chosen local files, the bridge (messages of the web process module,
// answers/, from the main frame of the program's own pages, checked against
// the per-run key), events to pages, the menu bar, the
// framework operations the pages call (operations.cpp: dialogs, notifications,
// the updater, paths, window and process), file drops, and the WebDriver
// automation hooks of test builds. It is the only code that includes GTK or
// WebKit. Tests: tests/e2e/ (the real program under Xvfb).

#include "framework/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qj::gtk {

class GtkFramework;
class MenuBar;
class UpdaterOperations;

// Posts closures to the GTK main loop.
class GtkUiThread final : public UiThread {
public:
    GtkUiThread();
    void post(std::function<void()> work) override;
    bool is_current() const override;

private:
    GThread* m_main_thread;
};

struct NativeWindow {
    std::string label;
    std::string address;   // below app://localhost/: the page the window was opened on
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content_manager = nullptr;
    bool closing = false;
    // The page listens for "close-requested": it has work to send before the
    // window may close, and destroys the window itself once that is done.
    bool page_holds_close = false;
    gint64 close_handed_at = 0;   // monotonic microseconds; 0: not handed over
    std::string process_group;    // WindowSpec::process_group
    gint64 reopened_at = 0;       // monotonic microseconds of the last reload after its web process ended
};

// The window system over GtkApplicationWindow + WebKitWebView.
class GtkWindows final : public WindowSystem {
public:
    explicit GtkWindows(GtkFramework& framework) : m_framework(framework) {}

    bool exists(std::string const& label) const override;
    std::vector<std::string> labels() const override;
    Expected<void, std::string> open(WindowSpec const& window_spec) override;
    void show(std::string const& label) override;
    void hide(std::string const& label) override;
    void unminimize(std::string const& label) override;
    void focus(std::string const& label) override;
    void request_close(std::string const& label) override;
    void destroy(std::string const& label) override;
    Expected<void, std::string> print(std::string const& label) override;
    void emit(std::string const& event, nlohmann::json const& payload,
              std::optional<std::string> const& target_label) override;
    void emit_text(std::string const& event, std::string const& payload_json, std::string const& target_label,
                   std::function<void()> handled) override;

    NativeWindow* find(std::string const& label) const;
    NativeWindow* find_by_view(WebKitWebView* view) const;
    // Called when GTK destroys a window: the label leaves the set first.
    void forget(GtkWidget* window);
    WebKitWebView* create_view(bool for_automation, WebKitWebView* related, bool layers);
    // The view of an open window of that group, whose web process a new
    // window of the group joins; none for no group.
    WebKitWebView* view_of_group(std::string const& process_group) const;
    // True when the close request went to the page instead of closing now.
    bool hand_close_to_page(NativeWindow& window);

private:
    GtkFramework& m_framework;
    std::vector<std::unique_ptr<NativeWindow>> m_windows;
};

class GtkFramework final : public ApplicationBuilder, public Application {
public:
    GtkFramework();
    ~GtkFramework() override;

    // ApplicationBuilder
    ApplicationBuilder& plugin(Extension extension) override;
    StateStore& state() override { return m_state; }
    ApplicationBuilder& setup(SetupHook hook) override;
    ApplicationBuilder& on_window_event(WindowEventHandler handler) override;
    ApplicationBuilder& invoke_handler(CommandHandler handler) override;
    Expected<void, std::string> build(BuiltInConfig config) override;
    int run(RunEventHandler on_run_event) override;

    // Application
    BuiltInConfig const& config() const override { return m_config; }
    WindowSystem& windows() override { return m_windows; }
    UiThread& ui() override { return m_ui; }
    Runtime& runtime() override { return *m_runtime; }
    FileAccessScope& asset_scope() override { return m_scope; }
    Clock& clock() override { return system_clock(); }
    Random& random() override { return system_random(); }
    Expected<void, std::string> open_external(std::string const& uri) override;
    void exit(bool restart) override;
    Expected<void, std::string> set_menu(MenuSpec const& menu) override;
    void set_menu_event_handler(MenuEventHandler handler) override;

    bool has_extension(Extension extension) const;
    UpdaterOperations& updater_operations() { return *m_updater; }
    // The menu's accelerators that GTK cannot match by itself; true when taken.
    bool handle_menu_key(GtkWindow* window, GdkEventKey const* event);

    GtkWindows& gtk_windows() { return m_windows; }
    GtkApplication* gtk_application() { return m_application; }
    WebKitWebContext* web_context() { return m_context; }
    std::string const& bridge_script() const { return m_bridge_script; }
    std::string const& run_key() const { return m_run_key; }
    bool automation_allowed() const { return m_automation_allowed; }
    bool gpu_available() const { return m_gpu_available; }

    void dispatch_window_event(WindowEvent& event);
    // Whether the message came from one of our pages and will be answered.
    bool handle_message(WebKitWebView* view, std::string const& text, WebKitUserMessage* reply_to);

private:
    static void on_activate(GtkApplication* application, gpointer self);
    void start();
    void register_schemes();
    void enable_automation();
    void handle_operation(NativeWindow& window, nlohmann::json const& message, std::unique_ptr<Responder> responder);
    void quit_after_closing();

    BuiltInConfig m_config;
    StateStore m_state;
    GtkUiThread m_ui;
    GtkWindows m_windows {*this};
    FileAccessScope m_scope;
    std::unique_ptr<Runtime> m_runtime;
    std::vector<Extension> m_extensions;
    SetupHook m_setup;
    WindowEventHandler m_window_event;
    CommandHandler m_command_handler;
    RunEventHandler m_run_event;
    MenuEventHandler m_menu_event;
    std::unique_ptr<MenuBar> m_menu;
    std::unique_ptr<UpdaterOperations> m_updater;
    std::string m_program_path;   // resolved at start: an update replaces the file

    GtkApplication* m_application = nullptr;
    WebKitWebContext* m_context = nullptr;
    std::string m_run_key;
    std::string m_bridge_script;
    std::string m_index_policy;
    bool m_automation_allowed = false;
    bool m_gpu_available = false;
    bool m_restart = false;
    bool m_quitting = false;
    bool m_started = false;
};

}
