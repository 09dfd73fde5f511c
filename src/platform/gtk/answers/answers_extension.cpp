// The program's web process module, loaded in every build from the folder
// beside the executable. It carries the bridge: the main frame of the
// program's own pages (and nothing else, no inner frame, no other page) gets
// a function that sends a message to the shell and hands its answer back;
// page scripts have no other way to post to the shell. The shell hands a large answer to the page that
// asked as a sealed read-only memfd in a "qj-answer" message to that page
// (never to another one); the module keeps it for that page only, and gives
// the page's bridge script a function that gives it an answer's text, once.
// Only the top frame of the program's own pages gets the function, and the
// bridge script takes it off the window before any of the page's own scripts
// run.
//
// The text is decoded straight from a read-only mapping of the answer into a
// script string, the one copy the page holds: no buffer of the bytes is made
// for the page to decode again (this WebKit ends the web process when a
// script buffer is made over memory it did not allocate, so a buffer would be
// one more copy).
#include "framework/shared_answer.hpp"

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <sys/mman.h>

#include <cstring>
#include <map>
#include <string_view>

namespace {

constexpr std::string_view app_origin = "app://localhost/";
constexpr char const* take_function = "__qjTakeAnswer";
constexpr char const* post_function = "__qjPost";
constexpr auto answer_lifetime = std::chrono::seconds(30);

qj::HeldAnswers& held()
{
    static qj::HeldAnswers answers(answer_lifetime);
    return answers;
}

guint sweep_source = 0;

bool is_own_page(char const* uri) { return uri && std::string_view(uri).starts_with(app_origin); }

// Each page's documents in its main frame, counted, and whether the current
// one is a program page: a function handed to one document works only while
// that document is the page's, and an answer that comes after the page moved
// on is dropped. The page's own address is not asked: it names a navigation
// as soon as it starts, and keeps naming it when the shell refused it.
struct Document {
    uint64_t count = 0;
    bool own = false;
};

std::map<guint64, Document>& documents()
{
    static std::map<guint64, Document> pages;
    return pages;
}

uint64_t current_document(guint64 page_id)
{
    auto found = documents().find(page_id);
    return found == documents().end() ? 0 : found->second.count;
}

bool shows_own_page(WebKitWebPage* page)
{
    auto found = documents().find(webkit_web_page_get_id(page));
    return found != documents().end() && found->second.own;
}

struct PostTarget {
    GWeakRef page;
    uint64_t document;
};

struct PendingPost {
    JSCValue* done;
    guint64 page_id;
    uint64_t document;
};

void answer_post(PendingPost* pending, WebKitUserMessage* reply)
{
    if (current_document(pending->page_id) == pending->document) {
        JSCContext* context = jsc_value_get_context(pending->done);
        GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
        JSCValue* text = nullptr;
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
            gsize size = 0;
            gconstpointer data = g_variant_get_fixed_array(parameters, &size, 1);
            GBytes* bytes = g_bytes_new(data, size);
            text = jsc_value_new_string_from_bytes(context, bytes);
            g_bytes_unref(bytes);
        }
        if (!text)
            text = jsc_value_new_null(context);
        JSCValue* result = jsc_value_function_call(pending->done, JSC_TYPE_VALUE, text, G_TYPE_NONE);
        if (result)
            g_object_unref(result);
        g_object_unref(text);
        jsc_context_clear_exception(context);
    }
    g_object_unref(pending->done);
    delete pending;
}

// The page's side: __qjPost(text, done) sends the message text to the shell
// and calls done with the answer's text, or with null when the shell did not
// take it. Only the main frame of one of the program's pages ever has it.
void post_message(char const* text, JSCValue* done, gpointer data)
{
    auto* target = static_cast<PostTarget*>(data);
    auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&target->page));
    if (!page)
        return;
    guint64 page_id = webkit_web_page_get_id(page);
    bool current = target->document == current_document(page_id);
    if (!current || !jsc_value_is_function(done)) {
        g_object_unref(page);
        return;
    }
    if (!shows_own_page(page)) {
        // Refused here as the shell refuses: without a word of why.
        JSCValue* nothing = jsc_value_new_null(jsc_value_get_context(done));
        JSCValue* result = jsc_value_function_call(done, JSC_TYPE_VALUE, nothing, G_TYPE_NONE);
        if (result)
            g_object_unref(result);
        g_object_unref(nothing);
        g_object_unref(page);
        return;
    }
    std::string_view body(text ? text : "");
    GVariant* parameters = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, body.data(), body.size(), 1);
    auto* pending = new PendingPost {JSC_VALUE(g_object_ref(done)), page_id, target->document};
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new("qj-call", parameters), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            WebKitUserMessage* reply =
                webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
            answer_post(static_cast<PendingPost*>(data), reply);
            if (reply)
                g_object_unref(reply);
        },
        pending);
    g_object_unref(page);
}

// Answers never taken are dropped once their lifetime is over.
gboolean sweep(gpointer)
{
    held().drop_expired(qj::HeldAnswers::Clock::now());
    if (held().waiting() > 0)
        return G_SOURCE_CONTINUE;
    sweep_source = 0;
    return G_SOURCE_REMOVE;
}

// The page's side: __qjTakeAnswer(token) answers the text of the answer sent
// to this page under the token, or null when there is none (taken already,
// expired, another page's, or more than this page can hold). Bytes that are
// not UTF-8 come out as an empty text, which no answer in shared memory is.
JSCValue* take_answer(char const* token, gpointer data)
{
    auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(static_cast<GWeakRef*>(data)));
    JSCContext* context = jsc_context_get_current();
    if (!page)
        return jsc_value_new_null(context);
    guint64 page_id = webkit_web_page_get_id(page);
    bool own = shows_own_page(page);
    g_object_unref(page);
    auto answer = own && token ? held().take(page_id, token, qj::HeldAnswers::Clock::now()) : std::nullopt;
    auto size = answer ? qj::sealed_answer_size(answer->get()) : std::nullopt;
    if (!size || *size == 0)
        return jsc_value_new_null(context);
    // Populated up front: decoding then takes no fault per page.
    void* map = ::mmap(nullptr, *size, PROT_READ, MAP_SHARED | MAP_POPULATE, answer->get(), 0);
    if (map == MAP_FAILED)
        return jsc_value_new_null(context);
    GBytes* bytes = g_bytes_new_static(map, *size);
    JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    ::munmap(map, *size);
    if (!text || jsc_context_get_exception(context)) {
        jsc_context_clear_exception(context);
        if (text)
            g_object_unref(text);
        return jsc_value_new_null(context);
    }
    return text;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    if (!webkit_frame_is_main_frame(frame))
        return;
    // A new document: whatever the last one never took is no longer wanted.
    guint64 page_id = webkit_web_page_get_id(page);
    held().forget_page(page_id);
    auto& current = documents()[page_id];
    current.own = is_own_page(webkit_frame_get_uri(frame));
    uint64_t document = ++current.count;
    if (!current.own)
        return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    auto* target = new PostTarget {};
    g_weak_ref_init(&target->page, page);
    target->document = document;
    JSCValue* post = jsc_value_new_function(
        context, post_function, G_CALLBACK(post_message), target,
        [](gpointer data) {
            auto* target = static_cast<PostTarget*>(data);
            g_weak_ref_clear(&target->page);
            delete target;
        },
        G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE);
    auto* page_ref = g_new0(GWeakRef, 1);
    g_weak_ref_init(page_ref, page);
    JSCValue* function = jsc_value_new_function(
        context, take_function, G_CALLBACK(take_answer), page_ref,
        [](gpointer data) {
            g_weak_ref_clear(static_cast<GWeakRef*>(data));
            g_free(data);
        },
        JSC_TYPE_VALUE, 1, G_TYPE_STRING);
    JSCValue* global = jsc_context_get_global_object(context);
    jsc_value_object_define_property_data(global, take_function, JSC_VALUE_PROPERTY_CONFIGURABLE, function);
    jsc_value_object_define_property_data(global, post_function, JSC_VALUE_PROPERTY_CONFIGURABLE, post);
    g_object_unref(global);
    g_object_unref(function);
    g_object_unref(post);
    g_object_unref(context);
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer)
{
    if (std::strcmp(webkit_user_message_get_name(message), "qj-answer") != 0)
        return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    GUnixFDList* descriptors = webkit_user_message_get_fd_list(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING) || !descriptors
        || g_unix_fd_list_get_length(descriptors) != 1)
        return TRUE;
    qj::SharedAnswer answer(g_unix_fd_list_get(descriptors, 0, nullptr));
    if (!answer || !shows_own_page(page))
        return TRUE;
    held().hold(webkit_web_page_get_id(page), g_variant_get_string(parameters, nullptr), std::move(answer),
        qj::HeldAnswers::Clock::now());
    if (!sweep_source)
        sweep_source = g_timeout_add_seconds(5, sweep, nullptr);
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
    g_object_weak_ref(
        G_OBJECT(page),
        [](gpointer id, GObject*) {
            held().forget_page(*static_cast<guint64*>(id));
            documents().erase(*static_cast<guint64*>(id));
            delete static_cast<guint64*>(id);
        },
        new guint64(webkit_web_page_get_id(page)));
}

}

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension)
{
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(
        webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared), nullptr);
}
