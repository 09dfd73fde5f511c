// Test builds only: a module the web process loads when the program runs
// under WebDriver. On the page's "qj-collect" message it collects the whole
// script heap at once and answers when done, so a benchmark can read the web
// process's memory without the garbage that is merely uncollected yet.
#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>

// Exported by JavaScriptCore for debugging tools; unlike JSGarbageCollect,
// which only hints that a collection would be welcome, it collects at once.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef);

namespace {

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer)
{
    if (std::strcmp(webkit_user_message_get_name(message), "qj-collect") != 0)
        return FALSE;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSGlobalContextRef context = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (context)
        JSSynchronousGarbageCollectForDebugging(context);
    webkit_user_message_send_reply(message, webkit_user_message_new("qj-collect", nullptr));
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension)
{
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
