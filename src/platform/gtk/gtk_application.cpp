#include "platform/gtk/gtk_application.hpp"

#include "framework/answer_head.hpp"
#include "framework/assets.hpp"
#include "framework/data_files.hpp"
#include "framework/json_input.hpp"
#include "framework/large_answers.hpp"
#include "framework/page_rules.hpp"
#include "framework/private_files.hpp"
#include "framework/shared_answer.hpp"
#include "app/updater.hpp"
#include "platform/gtk/bridge_script.hpp"
#include "platform/gtk/drops.hpp"
#include "platform/gtk/menu.hpp"
#include "platform/gtk/operations.hpp"
#include "platform/gtk/print.hpp"
#include "platform/gtk/schemes.hpp"
#include "platform/gtk/updater_operations.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace qj::gtk {

namespace {

constexpr char const* app_origin_prefix = "app://localhost/";

// The name of a bridge message from the program's web process module and of
// the shell's answer to it.
constexpr char const* bridge_call_name = "qj-call";
constexpr char const* bridge_reply_name = "qj-reply";

// Frames that show a local file get this script, never the bridge. WebKit's
// PDF viewer sits in an inner frame of the file's document and ignores the
// outer frame's "#page=&zoom=" fragment, so the fragment is handed on to it
// when the document loads and each time the page changes it.
constexpr char const* asset_frame_script = R"js((function () {
  if (location.protocol !== "asset:" || window === window.top) return;
  var viewer = null;
  var loaded = false;
  // Changing the viewer's address before it has loaded would load it again
  // and lose the document, so the fragment waits for the first load.
  function send() {
    if (!loaded) return;
    var src = viewer.getAttribute("src");
    var wanted = src.split("#")[0] + location.hash;
    if (src !== wanted) viewer.setAttribute("src", wanted);
  }
  function find() {
    viewer = document.querySelector('iframe[src^="webkit-pdfjs-viewer:"]');
    if (!viewer) return false;
    viewer.addEventListener("load", function () {
      loaded = true;
      send();
    }, { once: true });
    return true;
  }
  window.addEventListener("hashchange", function () {
    if (viewer) send();
  });
  if (!find()) {
    var watcher = new MutationObserver(function () {
      if (find()) watcher.disconnect();
    });
    watcher.observe(document, { childList: true, subtree: true });
  }
})();)js";

// With QJ_REPORT_FIRST_PAINT set, each page reports its first contentful
// paint (epoch milliseconds) and the program prints it on standard output:
// what the start-up benchmark reads of a release build, which has no
// automation.
constexpr char const* first_paint_script = R"js(new PerformanceObserver(function (list) {
  list.getEntriesByName("first-contentful-paint").forEach(function (entry) {
    var navigation = performance.getEntriesByType("navigation")[0];
    var ready = navigation && navigation.domContentLoadedEventEnd ? performance.timeOrigin + navigation.domContentLoadedEventEnd : 0;
    window.webkit.messageHandlers.qjFirstPaint.postMessage([performance.timeOrigin + entry.startTime, performance.timeOrigin, ready]);
  });
}).observe({ type: "paint", buffered: true });)js";

// Prints the paint, then when the page started and when its scripts had run
// (0 if not yet), so a benchmark can tell the shell's part from the page's.
void on_first_paint(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer)
{
    auto* times = webkit_javascript_result_get_js_value(result);
    auto at = [&](unsigned index) {
        auto* value = jsc_value_object_get_property_at_index(times, index);
        double number = jsc_value_to_double(value);
        g_object_unref(value);
        return number;
    };
    std::printf("qj-first-paint %.3f\nqj-page-times start %.3f ready %.3f\n", at(0), at(1), at(2));
    std::fflush(stdout);
}

#ifdef QJ_TEST_HOOKS
// Test builds driven by WebDriver let the page ask for a full collection of
// its script heap ("qjCollect", answered once it is done), so a benchmark
// reads the web process's memory without garbage that is merely uncollected.
// The collection itself runs in the web process, in the module of
// src/platform/gtk/collect.
gboolean on_collect(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer view)
{
    struct Pending {
        WebKitScriptMessageReply* reply;
        JSCContext* context;
    };
    auto* pending = new Pending {webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
    webkit_web_view_send_message_to_page(
        WEBKIT_WEB_VIEW(view), webkit_user_message_new("qj-collect", nullptr), nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* pending = static_cast<Pending*>(data);
            GError* error = nullptr;
            if (auto* answer = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
                g_object_unref(answer);
                JSCValue* done = jsc_value_new_boolean(pending->context, TRUE);
                webkit_script_message_reply_return_value(pending->reply, done);
                g_object_unref(done);
            } else {
                webkit_script_message_reply_return_error_message(pending->reply, error->message);
                g_clear_error(&error);
            }
            webkit_script_message_reply_unref(pending->reply);
            g_object_unref(pending->context);
            delete pending;
        },
        pending);
    return TRUE;
}
#endif

// Whether a GPU render node is there to use; without one (a virtual machine,
// a remote desktop, a headless display) WebKit's GPU work runs on GL emulated
// in software.
bool render_node_present()
{
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("renderD") && ::access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    return false;
}

// GL emulated in software takes more memory and time than WebKit's CPU
// painting; the web processes read the choice from the environment they
// inherit. Set before any other thread runs; a choice already in the
// environment stays.
void prefer_cpu_painting(bool gpu)
{
    if (!gpu)
        ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

// A change of a few words (a status line, a running timer) makes the
// compositor draw the whole window again unless it is told what changed;
// without a GPU that costs a core a fraction of a second for each change.
// The engine's setting for it is looked up by name, as older engines lack it.
void paint_only_what_changed(WebKitSettings* settings)
{
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize index = 0; index < webkit_feature_list_get_length(features); ++index) {
        WebKitFeature* feature = webkit_feature_list_get(features, index);
        if (std::strcmp(webkit_feature_get_identifier(feature), "UseDamagingInformationForCompositing") == 0)
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
    webkit_feature_list_unref(features);
}

std::string hex(std::span<uint8_t const> bytes)
{
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (auto byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// Answers one bridge message on the UI thread, exactly once, as the reply to
// the message the page's web process module sent. A responder that
// is dropped unanswered still rejects, so no page promise hangs forever. A
// large answer goes to the page in shared memory: a sealed memfd sent to the
// asking page's web process module, and a reply naming it, with the command's
// own error for an answer lost on its way; one too large for the page, or for
// this machine's memory, is refused with that command's error.
class BridgeResponder final : public Responder {
public:
    BridgeResponder(UiThread& ui, WebKitWebView* view, std::string command, WebKitUserMessage* message)
        : m_ui(ui)
        , m_command(std::move(command))
        , m_message(WEBKIT_USER_MESSAGE(g_object_ref(message)))
    {
        g_weak_ref_init(&m_view, view);
    }
    ~BridgeResponder() override
    {
        if (!m_answered.load())
            reject_text("The command ended without an answer.");
        g_weak_ref_clear(&m_view);
    }

    void resolve_json(std::string json_text) override { answer(true, false, std::move(json_text)); }
    void reject_json(std::string json_text) override { answer(false, false, std::move(json_text)); }
    void resolve_text(std::string text) override
    {
        if (text.size() > shared_answer_threshold)
            answer(true, true, std::move(text));
        else
            answer(true, false, dump_json(text));
    }
    // Handed on as it is; one small enough for the reply goes in the reply.
    void resolve_shared(SharedAnswer shared, bool is_text) override
    {
        auto size = sealed_answer_size(shared.get());
        if (size && *size <= shared_answer_threshold) {
            Responder::resolve_shared(std::move(shared), is_text);
            return;
        }
        if (m_answered.exchange(true))
            return;
        if (!size)
            send(error_envelope(false));
        else if (*size > largest_answer_bytes)
            send(error_envelope(true));
        else
            hand_over(true, is_text, std::move(shared));
    }

private:
    // `bytes` is JSON, or for a text result the text itself.
    void answer(bool ok, bool is_text, std::string bytes)
    {
        if (m_answered.exchange(true))
            return;
        if (bytes.size() > largest_answer_bytes) {
            send(error_envelope(true));
        } else if (bytes.size() > shared_answer_threshold) {
            auto head = ok && !is_text ? answer_head(bytes) : std::nullopt;
            auto made = share_answer(bytes);
            std::string().swap(bytes);
            if (!made)
                send(error_envelope(is_out_of_room(made.error())));
            else
                hand_over(ok, is_text, std::move(made).value(), std::move(head));
        } else {
            send(std::string(ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":") + bytes + "}");
        }
    }

    // The command's own error for an answer that cannot reach the page.
    std::string error_envelope(bool too_large) const
    {
        return "{\"ok\":false,\"error\":" + undeliverable_answer_json(m_command, too_large) + "}";
    }

    // The answer in shared memory, and a reply naming it under a token of its
    // own. The reply may carry the plain members at the end of the answer
    // (framework/answer_head.hpp), which the page can act on before the
    // whole answer is taken and made into values.
    void hand_over(bool ok, bool is_text, SharedAnswer shared, std::optional<std::string> head = std::nullopt)
    {
        uint8_t random[24];
        system_random().fill(random);
        auto token = hex(random);
        auto envelope = std::string("{\"ok\":") + (ok ? "true" : "false") + ",\"shared\":\"" + token + "\"" +
                        (is_text ? ",\"text\":true" : "") + (head ? ",\"head\":" + *head : "") +
                        ",\"lost\":" + undeliverable_answer_json(m_command, false) + "}";
        send(std::move(envelope), std::make_shared<SharedAnswer>(std::move(shared)), std::move(token));
    }

    void send(std::string envelope, std::shared_ptr<SharedAnswer> shared = {}, std::string token = {})
    {
        auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&m_view));
        auto* message = m_message;
        m_ui.post([view, message, shared, token = std::move(token), envelope = std::move(envelope)] {
            // The answer goes to this view's page alone, before the reply that
            // names it, on the same channel to the web process.
            if (view && shared) {
                GUnixFDList* descriptors = g_unix_fd_list_new();
                if (g_unix_fd_list_append(descriptors, shared->get(), nullptr) >= 0)
                    webkit_web_view_send_message_to_page(
                        view, webkit_user_message_new_with_fd_list("qj-answer", g_variant_new_string(token.c_str()), descriptors),
                        nullptr, nullptr, nullptr);
                g_object_unref(descriptors);
            }
            // Bytes, not a GVariant string: the envelope need not be valid UTF-8.
            GVariant* body = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, envelope.data(), envelope.size(), 1);
            webkit_user_message_send_reply(message, webkit_user_message_new(bridge_reply_name, body));
            g_object_unref(message);
            if (view)
                g_object_unref(view);
        });
    }

    UiThread& m_ui;
    GWeakRef m_view;
    std::string m_command;
    WebKitUserMessage* m_message;
    std::atomic<bool> m_answered {false};
};

// A bridge message comes only from the program's web process module, which
// offers its sending function to the main frame of the program's own pages
// alone; no frame's script can post one itself. One left unhandled is
// answered by WebKit with an error that names no reason.
gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data)
{
    if (g_strcmp0(webkit_user_message_get_name(message), bridge_call_name) != 0)
        return FALSE;
    auto* framework = static_cast<GtkFramework*>(data);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING))
        return FALSE;
    gsize size = 0;
    auto const* bytes = static_cast<char const*>(g_variant_get_fixed_array(parameters, &size, 1));
    std::string text(bytes ? bytes : "", bytes ? size : 0);
    return framework->handle_message(view, text, message) ? TRUE : FALSE;
}

gboolean on_delete_event(GtkWidget* widget, GdkEvent*, gpointer data)
{
    auto* framework = static_cast<GtkFramework*>(data);
    auto* window = framework->gtk_windows().find_by_view(
        WEBKIT_WEB_VIEW(g_object_get_data(G_OBJECT(widget), "qj-view")));
    if (!window)
        return FALSE;
    WindowEvent event {WindowEventKind::CloseRequested, window->label};
    framework->dispatch_window_event(event);
    if (event.prevent_close)
        return TRUE;
    return framework->gtk_windows().hand_close_to_page(*window) ? TRUE : FALSE;
}

void on_destroy(GtkWidget* widget, gpointer data)
{
    auto* framework = static_cast<GtkFramework*>(data);
    auto* window = framework->gtk_windows().find_by_view(
        WEBKIT_WEB_VIEW(g_object_get_data(G_OBJECT(widget), "qj-view")));
    if (!window)
        return;
    std::string label = window->label;
    framework->gtk_windows().forget(widget);
    WindowEvent event {WindowEventKind::Destroyed, label};
    framework->dispatch_window_event(event);
}

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    return static_cast<GtkFramework*>(data)->handle_menu_key(GTK_WINDOW(widget), event) ? TRUE : FALSE;
}

std::string_view text_of(char const* text) { return text ? std::string_view(text) : std::string_view(); }

// WebKit does not say which frame a navigation is for, so every navigation
// is held to what an inner frame may show, and the main frame's own loads to
// the program's pages once their answer comes (a preview's target=_top link
// included), before anything of it is shown.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        auto* request = webkit_navigation_action_get_request(action);
        if (may_navigate(FrameKind::Inner, text_of(webkit_uri_request_get_uri(request))))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response))
            return FALSE;
        auto* request = webkit_response_policy_decision_get_request(response);
        if (!may_navigate(FrameKind::Main, text_of(webkit_uri_request_get_uri(request)))) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        // Pages open windows only through the window commands.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    default:
        return FALSE;
    }
}

// A page's window.close() and WebDriver's close-window end here.
void on_view_close(WebKitWebView* view, gpointer data)
{
    auto* framework = static_cast<GtkFramework*>(data);
    if (auto* window = framework->gtk_windows().find_by_view(view))
        framework->gtk_windows().request_close(window->label);
}

// A page that held its window's close is gone once another page commits in
// its view or its web process dies; a close it had been handed is carried out.
void end_close_hold(WebKitWebView* view, GtkFramework* framework)
{
    auto* window = framework->gtk_windows().find_by_view(view);
    if (!window || window->closing || !window->page_holds_close)
        return;
    bool handed = window->close_handed_at != 0;
    window->page_holds_close = false;
    window->close_handed_at = 0;
    if (handed)
        framework->gtk_windows().destroy(window->label);
}

// A document that reached the main frame without an answer to refuse (such
// as about:blank) is not left showing in the window: its own page is loaded
// again.
void return_to_own_page(WebKitWebView* view, GtkFramework* framework)
{
    if (may_navigate(FrameKind::Main, text_of(webkit_web_view_get_uri(view))))
        return;
    if (auto* window = framework->gtk_windows().find_by_view(view); window && !window->closing)
        webkit_web_view_load_uri(view, (std::string(app_origin_prefix) + window->address).c_str());
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent load_event, gpointer data)
{
    if (load_event != WEBKIT_LOAD_COMMITTED)
        return;
    end_close_hold(view, static_cast<GtkFramework*>(data));
    return_to_own_page(view, static_cast<GtkFramework*>(data));
}

// A window whose web process ended (a crash, a kill, memory gone) loads its
// page again, so no window is left blank: with a shared process, every window
// of its group does so. A page that ends its process again soon after is
// loaded again only after a pause, so a page that cannot live is not reloaded
// in a loop.
void reopen_after_ending(WebKitWebView* view, GtkFramework* framework)
{
    constexpr gint64 soon_us = 10 * G_USEC_PER_SEC;
    constexpr guint pause_ms = 10'000;
    auto* window = framework->gtk_windows().find_by_view(view);
    if (!window || window->closing)
        return;
    gint64 now = g_get_monotonic_time();
    bool again_soon = window->reopened_at != 0 && now - window->reopened_at < soon_us;
    window->reopened_at = now;
    if (!again_soon) {
        webkit_web_view_reload(view);
        return;
    }
    auto* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, view);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, pause_ms,
        [](gpointer data) -> gboolean {
            if (auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(static_cast<GWeakRef*>(data)))) {
                webkit_web_view_reload(view);
                g_object_unref(view);
            }
            return G_SOURCE_REMOVE;
        },
        weak,
        [](gpointer data) {
            g_weak_ref_clear(static_cast<GWeakRef*>(data));
            g_free(data);
        });
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data)
{
    auto* framework = static_cast<GtkFramework*>(data);
    end_close_hold(view, framework);
    reopen_after_ending(view, framework);
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    // The pages draw their own context menus.
    return TRUE;
}

// The bridge exists only at the top of the program's own pages: a local
// file, blob: or data: document never gets it, wherever it is shown.
void add_bridge_script(WebKitUserContentManager* manager, std::string const& bridge_script)
{
    std::string pattern = std::string(program_page_prefix) + "*";
    char const* own_pages[] = {pattern.c_str(), nullptr};
    auto* script = webkit_user_script_new(bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_pages, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// What older versions left in the program's folders readable by others is
// made private: its data, cache and configuration folders and the web view's
// own (local storage with the recovery copies of papers, the HSTS store,
// caches). Only folders of the program's own inside the user's base folders
// are touched, never a base folder itself.
void make_profile_private(WebKitWebContext* context, std::string const& identifier)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> bases = {g_get_user_data_dir(), g_get_user_cache_dir(), g_get_user_config_dir()};
    std::vector<fs::path> folders;
    for (auto const& base : bases)
        folders.push_back(base / identifier);
    if (auto data = application_data_folder(identifier))
        folders.push_back(*data);
    auto* manager = webkit_web_context_get_website_data_manager(context);
    for (char const* folder : {webkit_website_data_manager_get_base_data_directory(manager),
                               webkit_website_data_manager_get_base_cache_directory(manager)})
        if (folder)
            folders.emplace_back(folder);
    char const* program = g_get_prgname();
    for (auto const& base : bases)
        if (program && *program)
            folders.push_back(base / program);
    for (auto const& folder : folders) {
        auto normal = folder.lexically_normal();
        bool own = std::any_of(bases.begin(), bases.end(), [&](fs::path const& base) {
            return normal.has_filename() && normal.parent_path() == base.lexically_normal();
        });
        if (own)
            make_tree_private(normal);
    }
}

// How often each web and network process measures its own memory. Each
// measure reads the whole of /proc/self/smaps, 20 to 40 ms of CPU in a web
// process of this program: at the engine's 30 s, about 1 ms a second for
// each process while nothing else happens. A process is now at most two
// minutes late in giving back its caches when it has grown past its own
// limit; a shortage of the machine's memory is still signalled within
// seconds by the shell's own monitor, which this leaves as it is.
constexpr double memory_poll_seconds = 120;

WebKitWebContext* new_web_context()
{
    auto* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval(settings, memory_poll_seconds);
    // Takes a copy, for the network processes started from now on.
    webkit_website_data_manager_set_memory_pressure_settings(settings);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", settings, nullptr));
    webkit_memory_pressure_settings_free(settings);
    return context;
}

// A program started for a page (the browser, the file manager) runs with the
// user's own umask, not the program's private one.
void restore_user_umask(gpointer) { ::umask(user_umask()); }

// Events reach the program's own pages alone: a window whose main frame
// shows anything else is skipped.
bool shows_program_page(WebKitWebView* view) { return is_program_page(text_of(webkit_web_view_get_uri(view))); }

}

// ---- UI thread ----

GtkUiThread::GtkUiThread() : m_main_thread(g_thread_self()) {}

void GtkUiThread::post(std::function<void()> work)
{
    auto* boxed = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool GtkUiThread::is_current() const { return g_thread_self() == m_main_thread; }

// ---- windows ----

NativeWindow* GtkWindows::find(std::string const& label) const
{
    for (auto const& window : m_windows)
        if (window->label == label && !window->closing)
            return window.get();
    return nullptr;
}

NativeWindow* GtkWindows::find_by_view(WebKitWebView* view) const
{
    for (auto const& window : m_windows)
        if (window->view == view)
            return window.get();
    return nullptr;
}

bool GtkWindows::exists(std::string const& label) const { return find(label) != nullptr; }

std::vector<std::string> GtkWindows::labels() const
{
    std::vector<std::string> out;
    for (auto const& window : m_windows)
        if (!window->closing)
            out.push_back(window->label);
    return out;
}

WebKitWebView* GtkWindows::view_of_group(std::string const& process_group) const
{
    if (process_group.empty())
        return nullptr;
    for (auto const& window : m_windows)
        if (!window->closing && window->process_group == process_group)
            return window->view;
    return nullptr;
}

WebKitWebView* GtkWindows::create_view(bool for_automation, WebKitWebView* related, bool layers)
{
    auto* manager = webkit_user_content_manager_new();
    add_bridge_script(manager, m_framework.bridge_script());
    char const* asset_frames[] = {"asset://*/*", nullptr};
    auto* frame_script = webkit_user_script_new(asset_frame_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, asset_frames, nullptr);
    webkit_user_content_manager_add_script(manager, frame_script);
    webkit_user_script_unref(frame_script);
    if (std::getenv("QJ_REPORT_FIRST_PAINT")) {
        auto* paint = webkit_user_script_new(first_paint_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, paint);
        webkit_user_script_unref(paint);
        webkit_user_content_manager_register_script_message_handler(manager, "qjFirstPaint");
        g_signal_connect(manager, "script-message-received::qjFirstPaint", G_CALLBACK(on_first_paint), nullptr);
    }

#ifdef QJ_TEST_HOOKS
    if (for_automation)
        webkit_user_content_manager_register_script_message_handler_with_reply(manager, "qjCollect", nullptr);
#endif

    auto* settings = webkit_settings_new();
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // A window never goes back: a page it left (for about:blank, say, before
    // its own page is loaded again) is not kept alive for that.
    webkit_settings_set_enable_page_cache(settings, FALSE);
    paint_only_what_changed(settings);
    // Without a GPU, compositing keeps every layer (a PDF viewer has many) as
    // a texture in the web process's own memory. A view asked to do without
    // paints straight into its backing store; the policy holds only when
    // given as the view is made, and views of one web process may differ.
    if (!layers && !m_framework.gpu_available())
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // A related view is put in its relative's web process and context (it
    // takes no context of its own); it keeps a user content manager and
    // settings of its own, so the bridge still knows which view asked.
    auto* view = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                                        settings, "user-content-manager", manager,
                                                        "is-controlled-by-automation", for_automation ? TRUE : FALSE,
                                                        nullptr))
                         : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_framework.web_context(),
                                                        "settings", settings, "user-content-manager", manager,
                                                        "is-controlled-by-automation", for_automation ? TRUE : FALSE,
                                                        nullptr));
    g_object_unref(settings);
    g_object_unref(manager);
    g_object_set_data(G_OBJECT(view), "qj-framework", &m_framework);
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), &m_framework);
#ifdef QJ_TEST_HOOKS
    if (for_automation)
        g_signal_connect(manager, "script-message-with-reply-received::qjCollect", G_CALLBACK(on_collect), view);
#endif
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), &m_framework);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &m_framework);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &m_framework);
    return view;
}

Expected<void, std::string> GtkWindows::open(WindowSpec const& window_spec)
{
    if (exists(window_spec.label))
        return unexpected("a window labelled `" + window_spec.label + "` already exists");
    auto native = std::make_unique<NativeWindow>();
    native->label = window_spec.label;
    native->address = window_spec.url;
    native->process_group = window_spec.process_group;
    native->view = create_view(m_framework.automation_allowed(), view_of_group(window_spec.process_group),
                               window_spec.layers_without_gpu);
    native->content_manager = webkit_web_view_get_user_content_manager(native->view);

    native->window = gtk_application_window_new(m_framework.gtk_application());
    auto* window = GTK_WINDOW(native->window);
    gtk_window_set_title(window, window_spec.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(window_spec.width), static_cast<int>(window_spec.height));
    GdkGeometry geometry {};
    geometry.min_width = static_cast<int>(window_spec.min_width);
    geometry.min_height = static_cast<int>(window_spec.min_height);
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    if (window_spec.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(native->window), GTK_WIDGET(native->view));
    if (!window_spec.drag_drop_enabled)
        gtk_drag_dest_unset(GTK_WIDGET(native->view));
    else
        connect_file_drops(m_framework, *native);
    g_object_set_data(G_OBJECT(native->window), "qj-view", native->view);
    g_signal_connect(native->window, "delete-event", G_CALLBACK(on_delete_event), &m_framework);
    g_signal_connect(native->window, "destroy", G_CALLBACK(on_destroy), &m_framework);
    g_signal_connect(native->window, "key-press-event", G_CALLBACK(on_key_press), &m_framework);

    std::string address = std::string(app_origin_prefix) + window_spec.url;
    webkit_web_view_load_uri(native->view, address.c_str());
    gtk_widget_show_all(native->window);
    m_windows.push_back(std::move(native));
    return {};
}

void GtkWindows::forget(GtkWidget* widget)
{
    std::erase_if(m_windows, [&](auto const& window) { return window->window == widget; });
}

void GtkWindows::show(std::string const& label)
{
    if (auto* window = find(label))
        gtk_widget_show(window->window);
}

void GtkWindows::hide(std::string const& label)
{
    if (auto* window = find(label))
        gtk_widget_hide(window->window);
}

void GtkWindows::unminimize(std::string const& label)
{
    if (auto* window = find(label))
        gtk_window_deiconify(GTK_WINDOW(window->window));
}

void GtkWindows::focus(std::string const& label)
{
    if (auto* window = find(label))
        gtk_window_present(GTK_WINDOW(window->window));
}

void GtkWindows::request_close(std::string const& label)
{
    auto* window = find(label);
    if (!window)
        return;
    // Decided and carried out at once, so a window built next under the same
    // label never meets the old one.
    WindowEvent event {WindowEventKind::CloseRequested, label};
    m_framework.dispatch_window_event(event);
    if (!event.prevent_close && !hand_close_to_page(*window)) {
        window->closing = true;
        gtk_widget_destroy(window->window);
    }
}

void GtkWindows::destroy(std::string const& label)
{
    auto* window = find(label);
    if (!window)
        return;
    window->closing = true;
    gtk_widget_destroy(window->window);
}

bool GtkWindows::hand_close_to_page(NativeWindow& window)
{
    // The page waits at most five seconds for its work; a page that has not
    // destroyed its window well after that is stuck, and the next close
    // request closes the window without it.
    constexpr gint64 page_grace = 8 * G_USEC_PER_SEC;
    if (!window.page_holds_close)
        return false;
    gint64 now = g_get_monotonic_time();
    if (window.close_handed_at != 0 && now - window.close_handed_at > page_grace)
        return false;
    if (window.close_handed_at == 0) {
        window.close_handed_at = now;
        emit("close-requested", nullptr, window.label);
    }
    return true;
}

Expected<void, std::string> GtkWindows::print(std::string const& label)
{
    auto* window = find(label);
    if (!window)
        return unexpected("no window labelled `" + label + "`");
    print_window_page(*this, *window);
    return {};
}

void GtkWindows::emit(std::string const& event, nlohmann::json const& payload,
                      std::optional<std::string> const& target_label)
{
    std::string script = "window.__QJ__&&window.__QJ__.__receive(" + dump_json(event) + "," + dump_json(payload) + ")";
    for (auto const& window : m_windows) {
        if (window->closing || (target_label && window->label != *target_label) || !shows_program_page(window->view))
            continue;
        webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }
}

void GtkWindows::emit_text(std::string const& event, std::string const& payload_json, std::string const& target_label,
                           std::function<void()> handled)
{
    auto* window = find(target_label);
    if (!window || window->closing || !shows_program_page(window->view)) {
        handled();
        return;
    }
    // The payload goes as one string argument of a function whose text never
    // changes: the page parses it with JSON.parse, and has no new script to
    // compile and keep for every batch. The page's listeners run within the
    // call, so its answer means they ran; WebKit answers every call, with an
    // error when the page has gone.
    static constexpr char body[] = "window.__QJ__&&window.__QJ__.__receive(event,JSON.parse(payload))";
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "event", g_variant_new_string(event.c_str()));
    g_variant_dict_insert_value(&arguments, "payload", g_variant_new_string(payload_json.c_str()));
    // Held here whether or not WebKit takes the floating reference.
    GVariant* values = g_variant_ref_sink(g_variant_dict_end(&arguments));
    auto* done = new std::function<void()>(std::move(handled));
    webkit_web_view_call_async_javascript_function(
        window->view, body, -1, values, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void()>> handled(static_cast<std::function<void()>*>(data));
            GError* error = nullptr;
            if (auto* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
                g_object_unref(value);
            if (error)
                g_error_free(error);
            (*handled)();
        },
        done);
    g_variant_unref(values);
}

// ---- the framework ----

GtkFramework::GtkFramework() : m_updater(std::make_unique<UpdaterOperations>()) {}

GtkFramework::~GtkFramework()
{
    m_menu.reset();
    if (m_runtime)
        m_runtime->stop();
    if (m_application)
        g_object_unref(m_application);
}

ApplicationBuilder& GtkFramework::plugin(Extension extension)
{
    m_extensions.push_back(extension);
    return *this;
}

ApplicationBuilder& GtkFramework::setup(SetupHook hook)
{
    m_setup = std::move(hook);
    return *this;
}

ApplicationBuilder& GtkFramework::on_window_event(WindowEventHandler handler)
{
    m_window_event = std::move(handler);
    return *this;
}

ApplicationBuilder& GtkFramework::invoke_handler(CommandHandler handler)
{
    m_command_handler = std::move(handler);
    return *this;
}

Expected<void, std::string> GtkFramework::build(BuiltInConfig config)
{
    m_config = std::move(config);
    m_gpu_available = render_node_present();
    prefer_cpu_painting(m_gpu_available);
    // Every window carries the application id as its WM_CLASS (and, through
    // GtkApplication, as its application id), the name of the installed
    // desktop entry, so a launcher shows one program with all its windows.
    g_set_prgname(m_config.identifier.c_str());
    gdk_set_program_class(m_config.identifier.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return unexpected(std::string("cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)"));
    gtk_window_set_default_icon_name(m_config.identifier.c_str());

    uint8_t key[16];
    system_random().fill(key);
    m_run_key = hex(key);
    m_bridge_script = bridge_script_with_key(m_run_key);
    m_index_policy = content_security_policy_text(m_config, embedded_assets().script_hashes("/index.html"));

    // Resolved before anything can replace the program file: /proc/self/exe
    // keeps naming the old file once an update has been renamed over it.
    if (auto program = running_program_path())
        m_program_path = program->string();

    std::error_code ignored;
    m_scope.allow_temp_prefix(std::filesystem::temp_directory_path(ignored), "quorva-jyx-");
    m_runtime = std::make_unique<Runtime>();
    m_application = gtk_application_new(m_config.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
    g_signal_connect(m_application, "activate", G_CALLBACK(on_activate), this);
    return {};
}

void GtkFramework::on_activate(GtkApplication*, gpointer self) { static_cast<GtkFramework*>(self)->start(); }

void GtkFramework::start()
{
    if (m_started)
        return;
    m_started = true;
    m_context = new_web_context();
    make_profile_private(m_context, m_config.identifier);
    // The browser's memory cache: every frame of the engine's PDF viewer
    // loads the same scripts and styles, which a web process then decodes
    // once for all its windows, not once a window (a fifth to a third less
    // memory for each added evidence window). Its cache of pages to go back
    // to is off in every view (see create_view).
    webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    // The web process modules (the one that hands large answers to pages,
    // and in test builds the one that collects a page's script heap) come
    // from the folder the build or installer wrote beside the executable,
    // found from /proc/self/exe and never from the environment or the
    // current folder.
    if (!m_program_path.empty()) {
        auto modules = std::filesystem::path(m_program_path).parent_path() / "web-extensions";
        webkit_web_context_set_web_extensions_directory(m_context, modules.c_str());
    }
    register_schemes();
#ifdef QJ_TEST_HOOKS
    enable_automation();
#endif

    auto const& main = m_config.main_window;
    auto opened = m_windows.open({main.label, main.url, main.title, main.width, main.height, main.min_width,
                                  main.min_height, main.center, main.drag_drop_enabled});
    if (opened && m_setup)
        opened = m_setup(*this);
    if (!opened) {
        std::fprintf(stderr, "Failed to setup app: %s\n", opened.error().c_str());
        std::fflush(stderr);
        std::_Exit(101);
    }
    if (m_run_event)
        m_run_event(*this, RunEvent::Ready);
}

void GtkFramework::register_schemes()
{
    auto* security = webkit_web_context_get_security_manager(m_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
    webkit_security_manager_register_uri_scheme_as_secure(security, "asset");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "asset");
    register_app_scheme(m_context, embedded_assets(), m_index_policy, m_scope);
    register_asset_scheme(m_context, m_scope);
}

void GtkFramework::enable_automation()
{
#ifdef QJ_TEST_HOOKS
    // WebKitWebDriver starts the program with WEBKIT_INSPECTOR_SERVER set and
    // passes no argument; only then is automation allowed.
    if (!std::getenv("WEBKIT_INSPECTOR_SERVER"))
        return;
    m_automation_allowed = true;
    webkit_web_context_set_automation_allowed(m_context, TRUE);
    g_signal_connect(m_context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                         auto* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, "quorva-jyx");
                         webkit_application_info_set_version(info, 0, 1, 33);
                         webkit_automation_session_set_application_info(session, info);
                         webkit_application_info_unref(info);
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                                              auto* framework = static_cast<GtkFramework*>(self);
                                              static bool main_handed = false;
                                              auto* main = framework->gtk_windows().find("main");
                                              if (main && !main_handed) {
                                                  main_handed = true;
                                                  return main->view;
                                              }
                                              static int counter = 0;
                                              std::string label = "webdriver-" + std::to_string(++counter);
                                              auto opened = framework->gtk_windows().open(
                                                  {label, "index.html", "Quorva Jyx", 880, 600, 720, 480});
                                              auto* window = framework->gtk_windows().find(label);
                                              return opened && window ? window->view : nullptr;
                                          }),
                                          self);
                     }),
                     this);
#endif
}

int GtkFramework::run(RunEventHandler on_run_event)
{
    m_run_event = std::move(on_run_event);
    int status = g_application_run(G_APPLICATION(m_application), 0, nullptr);
    if (m_run_event)
        m_run_event(*this, RunEvent::Exit);
    m_runtime->stop();
    if (m_restart) {
        char* arguments[] = {const_cast<char*>("quorva-jyx"), nullptr};
        if (!m_program_path.empty())
            execv(m_program_path.c_str(), arguments);
        execv("/proc/self/exe", arguments);
    }
    return status;
}

Expected<void, std::string> GtkFramework::open_external(std::string const& uri)
{
    GError* error = nullptr;
    GAppInfo* handler = nullptr;
    if (std::string_view(uri).starts_with("file:")) {
        GFile* file = g_file_new_for_uri(uri.c_str());
        handler = g_file_query_default_handler(file, nullptr, nullptr);
        g_object_unref(file);
    } else if (char* scheme = g_uri_parse_scheme(uri.c_str())) {
        handler = g_app_info_get_default_for_uri_scheme(scheme);
        g_free(scheme);
    }
    if (handler && G_IS_DESKTOP_APP_INFO(handler)) {
        GList uris {const_cast<char*>(uri.c_str()), nullptr, nullptr};
        gboolean launched = g_desktop_app_info_launch_uris_as_manager(
            G_DESKTOP_APP_INFO(handler), &uris, nullptr, G_SPAWN_SEARCH_PATH, restore_user_umask, nullptr, nullptr,
            nullptr, &error);
        g_object_unref(handler);
        if (launched)
            return {};
        std::string text = error ? error->message : "The system opener failed.";
        g_clear_error(&error);
        return unexpected(text);
    }
    if (handler)
        g_object_unref(handler);
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string text = error ? error->message : "The system opener failed.";
        g_clear_error(&error);
        return unexpected(text);
    }
    return {};
}

void GtkFramework::exit(bool restart)
{
    m_restart = m_restart || restart;
    m_ui.post([this] { quit_after_closing(); });
}

// Quitting (a restart into an update included) first asks every window but
// "main" to close, as the idle lock does, so a paper's window sends its
// unsaved text or keeps it on this computer; the wait ends when they are gone
// or after the pages' own limit (5 s) and a margin.
void GtkFramework::quit_after_closing()
{
    if (m_quitting)
        return;
    m_quitting = true;
    auto others = [this] {
        auto labels = m_windows.labels();
        std::erase(labels, std::string("main"));
        return labels;
    };
    for (auto const& label : others())
        m_windows.request_close(label);
    struct Wait {
        GtkFramework* self;
        std::function<std::vector<std::string>()> others;
        gint64 deadline;
    };
    constexpr gint64 close_wait_us = 6'000'000;
    auto* wait = new Wait {this, others, g_get_monotonic_time() + close_wait_us};
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 50,
        [](gpointer data) -> gboolean {
            auto* wait = static_cast<Wait*>(data);
            if (!wait->others().empty() && g_get_monotonic_time() < wait->deadline)
                return G_SOURCE_CONTINUE;
            g_application_quit(G_APPLICATION(wait->self->m_application));
            return G_SOURCE_REMOVE;
        },
        wait, [](gpointer data) { delete static_cast<Wait*>(data); });
}

Expected<void, std::string> GtkFramework::set_menu(MenuSpec const& menu)
{
    if (!m_menu) {
        m_menu = std::make_unique<MenuBar>(
            m_application,
            [this](std::string const& id) {
                if (m_menu_event)
                    m_menu_event(*this, MenuEvent {id});
            },
            [this](GtkWindow* window) -> WebKitWebView* {
                for (auto const& label : m_windows.labels())
                    if (auto* native = m_windows.find(label); native && GTK_WINDOW(native->window) == window)
                        return native->view;
                return nullptr;
            });
    }
    auto installed = m_menu->install(menu);
    if (!installed)
        return installed;
    // A window that is already up took the application's menu bar when it was
    // realized and follows only the setting below; telling it the setting
    // changed makes it take the new menu bar now.
    for (auto const& label : m_windows.labels())
        if (auto* native = m_windows.find(label))
            g_object_notify(G_OBJECT(gtk_widget_get_settings(native->window)), "gtk-shell-shows-menubar");
    return {};
}

void GtkFramework::set_menu_event_handler(MenuEventHandler handler) { m_menu_event = std::move(handler); }

bool GtkFramework::has_extension(Extension extension) const
{
    return std::find(m_extensions.begin(), m_extensions.end(), extension) != m_extensions.end();
}

bool GtkFramework::handle_menu_key(GtkWindow* window, GdkEventKey const* event)
{
    return m_menu && m_menu->handle_key(window, event);
}

void GtkFramework::dispatch_window_event(WindowEvent& event)
{
    if (m_window_event)
        m_window_event(*this, event);
}

bool GtkFramework::handle_message(WebKitWebView* view, std::string const& text, WebKitUserMessage* reply_to)
{
    // Only our own views, showing our own page in their main frame (the only
    // frame the web process module sends for), holding this run's key.
    // Anything else is left unanswered by us, and WebKit rejects it without
    // saying why.
    auto* window = m_windows.find_by_view(view);
    char const* uri = webkit_web_view_get_uri(view);
    if (!window || !may_reach_bridge(FrameKind::Main, uri ? std::optional<std::string_view>(uri) : std::nullopt))
        return false;
    auto message = parse_outside_json(text);
    if (!message.is_object())
        return false;
    auto key = message.find("key");
    if (key == message.end() || !key->is_string() || !holds_run_key(key->get_ref<std::string const&>(), m_run_key))
        return false;

    auto kind = message.value("kind", std::string());
    auto command = message.find("command");
    std::string command_name = kind == "invoke" && command != message.end() && command->is_string()
                                   ? command->get<std::string>()
                                   : std::string();
    auto responder = std::make_unique<BridgeResponder>(m_ui, view, command_name, reply_to);
    if (kind == "invoke") {
        if (command == message.end() || !command->is_string()) {
            responder->reject_text("A command needs a name.");
            return true;
        }
        Invocation invocation {command->get<std::string>(), message.value("args", nlohmann::json::object()),
                               window->label, std::move(responder)};
        if (!m_command_handler || !m_command_handler(*this, invocation))
            invocation.responder->reject_text("Command " + invocation.command + " not found");
    } else if (kind == "op") {
        handle_operation(*window, message, std::move(responder));
    } else if (kind == "emit") {
        auto event = message.find("event");
        if (event == message.end() || !event->is_string()) {
            responder->reject_text("An event needs a name.");
            return true;
        }
        std::optional<std::string> target;
        if (auto found = message.find("target"); found != message.end() && found->is_string())
            target = found->get<std::string>();
        m_windows.emit(event->get<std::string>(), message.value("payload", nlohmann::json()), target);
        responder->resolve(nullptr);
    } else {
        responder->reject_text("Unknown message.");
    }
    return true;
}

void GtkFramework::handle_operation(NativeWindow& window, nlohmann::json const& message,
                                    std::unique_ptr<Responder> responder)
{
    run_operation(*this, window, message.value("module", std::string()), message.value("operation", std::string()),
                  message.value("args", nlohmann::json::object()), std::move(responder));
}

}

namespace qj {

std::unique_ptr<ApplicationBuilder> default_application_builder() { return std::make_unique<gtk::GtkFramework>(); }

}
