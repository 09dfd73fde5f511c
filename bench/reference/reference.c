// The floor the program stands on, for the benchmarks only (never installed):
// the smallest WebKitGTK 4.1 program with the program's window size, a page of
// about the program's size served from memory by a custom scheme registered
// as the program registers its own, a script-message handler with reply, and
// the program's cache model, painting choice and web-view settings.
//
//   reference <page folder>
//
// The folder's index.html, app.js and app.css are read at start and served
// as app://localhost/<name>. QJ_REPORT_FIRST_PAINT=1 prints the page's first
// contentful paint to standard output (epoch milliseconds), as the program
// does with the same variable. A message {kind: "report", text} prints its
// text on a line of standard output; {kind: "quit"} ends the program.
// Started by WebKitWebDriver (WEBKIT_INSPECTOR_SERVER set), it hands its view
// to the automation session, as the program's test build does, so a
// benchmark can drive both the same way.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "painting.h"

#include <stdlib.h>
#include <unistd.h>
#include <string.h>

// Maps a bare file name such as "app.js" to its GBytes. main fills it before the application runs,
// and serve only reads it afterwards. The keys are string literals and are not copied.
static GHashTable* files;

static void serve(WebKitURISchemeRequest* request, gpointer unused)
{
    (void)unused;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!path || !strcmp(path, "/") || !*path)
        path = "/index.html";
    GBytes* body = g_hash_table_lookup(files, path + 1);
    if (!body) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const char* type = g_str_has_suffix(path, ".js")    ? "text/javascript"
                       : g_str_has_suffix(path, ".css") ? "text/css"
                                                        : "text/html";
    // The stream holds its own reference to the bytes and the request holds one to the stream, so
    // the table's copy can be served again and the local reference dropped at once.
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    webkit_uri_scheme_request_finish(request, stream, (gint64)g_bytes_get_size(body), type);
    g_object_unref(stream);
}

// Handles a page's message and replies before returning; TRUE tells WebKit that the reply has been
// dealt with here. Each kind gets the same answer, an unknown one included, and it is a string of
// JSON text rather than an object. A message without a kind reads as "undefined" and matches
// neither branch.
static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer unused)
{
    (void)manager;
    (void)unused;
    JSCValue* kind = jsc_value_object_get_property(value, "kind");
    char* name = jsc_value_to_string(kind);
    if (!strcmp(name, "report")) {
        JSCValue* line = jsc_value_object_get_property(value, "text");
        char* text = jsc_value_to_string(line);
        printf("%s\n", text);
        // Output to a pipe is buffered in blocks, so without the flush a benchmark reading it
        // would not see the line until much later.
        fflush(stdout);
        g_free(text);
        g_object_unref(line);
    } else if (!strcmp(name, "quit")) {
        // This only asks the main loop to stop; the rest of the handler still runs and sends its
        // answer.
        g_application_quit(g_application_get_default());
    }
    g_free(name);
    g_object_unref(kind);
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "{\"ok\":true,\"value\":null}");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

// Posts three epoch times in milliseconds: first paint, navigation start and the end of
// DOMContentLoaded. Entry times count from timeOrigin, so an origin of 1000000 and a paint at 250
// give 1000250. The last is 0 if that event has not ended yet. The buffered option also delivers a
// paint recorded before the observer began.
static const char* paint_script =
    "new PerformanceObserver(function (list) {"
    "  list.getEntriesByName('first-contentful-paint').forEach(function (entry) {"
    "    var navigation = performance.getEntriesByType('navigation')[0];"
    "    var ready = navigation && navigation.domContentLoadedEventEnd ? performance.timeOrigin + navigation.domContentLoadedEventEnd : 0;"
    "    window.webkit.messageHandlers.qjFirstPaint.postMessage([performance.timeOrigin + entry.startTime, performance.timeOrigin, ready]);"
    "  });"
    "}).observe({ type: 'paint', buffered: true });";

// Reads one number from the array; the element is a new reference and is released here.
static double time_at(JSCValue* times, unsigned index)
{
    JSCValue* value = jsc_value_object_get_property_at_index(times, index);
    double number = jsc_value_to_double(value);
    g_object_unref(value);
    return number;
}

// The indexes follow the order in which paint_script builds its array, so the two must change
// together. The value belongs to the result and is not released here.
static void on_first_paint(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer unused)
{
    (void)manager;
    (void)unused;
    JSCValue* times = webkit_javascript_result_get_js_value(result);
    printf("qj-first-paint %.3f\nqj-page-times start %.3f ready %.3f\n", time_at(times, 0), time_at(times, 1), time_at(times, 2));
    fflush(stdout);
}

// Set by activate for on_create_web_view to hand out. It is a borrowed pointer; the window holds
// the view.
static WebKitWebView* main_view;

static WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer unused)
{
    (void)session;
    (void)unused;
    return main_view;
}

// Names the application to the driver's session and connects the handler that supplies the view,
// so the session drives the window already open instead of a second one.
static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer unused)
{
    (void)context;
    (void)unused;
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "bench-reference");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

// Builds the context, then the content manager, then the view that needs both, and loads the page
// last. The scheme, message handlers and start script must be in place before that load, or the
// page's first requests and messages would find nobody to answer.
static void activate(GtkApplication* application, gpointer unused)
{
    (void)unused;
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // WebKit gives a custom scheme no such standing by itself: the first call makes app: pages
    // count as a secure origin, the second lets the scheme take part in cross-origin requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
    webkit_web_context_register_uri_scheme(context, "app", serve, NULL, NULL);
    gboolean automated = g_getenv("WEBKIT_INSPECTOR_SERVER") != NULL;
    if (automated) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
    }

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "qj", NULL);
    g_signal_connect(manager, "script-message-with-reply-received::qj", G_CALLBACK(on_message), NULL);
    // Only the variable's presence counts, so an empty value or 0 turns the report on as well.
    gboolean report = g_getenv("QJ_REPORT_FIRST_PAINT") != NULL;
    if (report) {
        WebKitUserScript* script = webkit_user_script_new(paint_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
        webkit_user_content_manager_register_script_message_handler(manager, "qjFirstPaint");
        g_signal_connect(manager, "script-message-received::qjFirstPaint", G_CALLBACK(on_first_paint), NULL);
    }

    // These properties can be set only at construction, which is why the view comes from
    // g_object_new. A view given to an automation session has to be marked as controlled by
    // automation.
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                                       manager, "is-controlled-by-automation", automated, NULL));
    main_view = view;
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    paint_only_what_changed(settings);

    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "Reference");
    gtk_window_set_default_size(GTK_WINDOW(window), 880, 600);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, "app://localhost/index.html");
    gtk_widget_show_all(window);
}

int main(int argc, char** argv)
{
    // Has to come before GTK and WebKit start, because WebKit's child processes inherit the
    // environment as it stands when they are launched.
    prefer_cpu_painting_without_gpu();
    if (argc != 2) {
        g_printerr("usage: reference <page folder>\n");
        return 2;
    }
    files = g_hash_table_new(g_str_hash, g_str_equal);
    const char* names[] = {"index.html", "app.js", "app.css"};
    for (size_t each = 0; each < G_N_ELEMENTS(names); each++) {
        char* path = g_build_filename(argv[1], names[each], NULL);
        char* contents = NULL;
        gsize length = 0;
        if (!g_file_get_contents(path, &contents, &length, NULL)) {
            g_printerr("cannot read %s\n", path);
            return 1;
        }
        // The bytes take over the contents buffer without a copy, so it must not be freed here.
        // The path was only needed for reading and is.
        g_hash_table_insert(files, (gpointer)names[each], g_bytes_new_take(contents, length));
        g_free(path);
    }
    // Non-unique lets several runs exist side by side; otherwise a second start would only
    // activate the first process and exit.
    GtkApplication* application = gtk_application_new("com.quorvajyx.benchreference", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), NULL);
    // Passes an argument count of 1 to hide the folder from GApplication, which would take it for
    // a file to open and refuse it.
    int status = g_application_run(G_APPLICATION(application), 1, argv);
    g_object_unref(application);
    return status;
}
