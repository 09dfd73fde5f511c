// The floor of the program at rest, for the benchmarks only (never installed):
// a bare WebKitGTK 4.1 window of the case window's size showing a static page
// whose one line of text changes every second, as a running timer's does, or
// with --still a page where nothing changes. It makes the program's painting
// choice and nothing else.
//
//   ticking [--still]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "painting.h"

#include <string.h>
#include <unistd.h>

static const char* page_head =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>Ticking</title>"
    "<style>body { font: 13px system-ui, sans-serif; margin: 0; }"
    " header, footer { padding: 8px 14px; background: #f4f4f5; }"
    " main { padding: 14px 18px; } p { max-width: 70ch; }</style></head><body>"
    "<header><strong>Harrow v. Calder Brightline</strong></header><main>"
    "<h1>Overview</h1>"
    "<p>A supply dispute over roller bearings that seized. The claimant says the bearings were marginal when"
    " they left the plant; the defendant says they were fitted wrongly.</p>"
    "<p>Evidence, facts, witnesses and papers of the case are read from the firm's service.</p></main>"
    "<footer>Connected · <span id=\"line\">0:00:00</span></footer>";

static const char* ticking_script =
    "<script>var started = Date.now(); var line = document.getElementById('line');"
    "setInterval(function () { var s = Math.floor((Date.now() - started) / 1000);"
    " line.textContent = Math.floor(s / 3600) + ':' + String(Math.floor(s / 60) % 60).padStart(2, '0') + ':' +"
    " String(s % 60).padStart(2, '0'); }, 1000);</script>";

static gboolean still;

static void activate(GtkApplication* application, gpointer unused)
{
    (void)unused;
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, NULL));
    paint_only_what_changed(webkit_web_view_get_settings(view));
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "Ticking");
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    char* html = g_strconcat(page_head, still ? "" : ticking_script, "</body></html>", NULL);
    webkit_web_view_load_html(view, html, "about:blank");
    g_free(html);
    gtk_widget_show_all(window);
}

int main(int argc, char** argv)
{
    prefer_cpu_painting_without_gpu();
    still = argc == 2 && !strcmp(argv[1], "--still");
    if (argc > 2 || (argc == 2 && !still)) {
        g_printerr("usage: ticking [--still]\n");
        return 2;
    }
    GtkApplication* application = gtk_application_new("com.quorvajyx.bench.ticking", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), NULL);
    int status = g_application_run(G_APPLICATION(application), 1, argv);
    g_object_unref(application);
    return status;
}
