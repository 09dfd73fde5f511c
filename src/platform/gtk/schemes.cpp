/*
 * Answers the web view's requests under two custom schemes: app, from the files embedded in the
 * program, and asset, from local files the scope admits. Registration hands each handler a context
 * pointer, and the handler chooses a body, a status and headers. All answers end in finish, which
 * wraps a stream in a WebKit response; text and embedded files get there through finish_bytes,
 * local files as an open file stream. The assets and the scope are borrowed, so they must outlive
 * the web context they are registered on.
 */
#include "platform/gtk/schemes.hpp"

#include "framework/byte_range.hpp"
#include "framework/page_rules.hpp"

#include <libsoup/soup.h>

#include <filesystem>
#include <memory>

namespace qj::gtk {

namespace {

// The policy is a copy of its own, while the assets and the scope are references that this struct
// does not keep alive.
struct AppScheme {
    EmbeddedAssets const& assets;
    std::string index_policy;
    FileAccessScope const& scope;
};

#ifdef QJ_TEST_HOOKS
// Test builds also serve files of the scope below this path of the app scheme,
// so a benchmark can time a fetch() of a file beside other ways of reading it.
constexpr std::string_view test_file_prefix = "/.test-files/";
#endif

// The stream stays the caller's: the response takes its own reference, so callers drop theirs once
// this returns.
void finish(WebKitURISchemeRequest* request, int status, char const* reason, std::string const& content_type,
            GInputStream* stream, gint64 length, std::initializer_list<std::pair<char const*, std::string>> headers)
{
    auto* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    auto* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Setting the headers replaces the content type given above.
    soup_message_headers_append(soup_headers, "Content-Type", content_type.c_str());
    // An empty value leaves its header out, so callers can pass an optional policy without a
    // branch of their own.
    for (auto const& [name, value] : headers)
        if (!value.empty())
            soup_message_headers_append(soup_headers, name, value.c_str());
    // The response takes over soup_headers here, which is why only the response is released below.
    webkit_uri_scheme_response_set_http_headers(response, soup_headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

void finish_bytes(WebKitURISchemeRequest* request, int status, char const* reason, std::string const& content_type,
                  std::string body, std::initializer_list<std::pair<char const*, std::string>> headers)
{
    // Must be read before the body is moved from on the next line.
    auto size = static_cast<gint64>(body.size());
    // WebKit may read the stream after this function has returned, so the body moves to the heap.
    // The GBytes deletes the string when its last reference goes; the stream holds one of its own.
    auto* heap = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(heap->data(), heap->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, heap);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    finish(request, status, reason, content_type, stream, size, headers);
    g_object_unref(stream);
}

void not_found(WebKitURISchemeRequest* request)
{
    finish_bytes(request, 404, "Not Found", "text/plain; charset=utf-8", "Not found", {});
}

// An address that does not parse matches no host, and g_strcmp0 accepts the null that a URI
// without a host gives.
bool has_host(WebKitURISchemeRequest* request, char const* host)
{
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    if (!uri)
        return false;
    bool matches = g_strcmp0(g_uri_get_host(uri), host) == 0;
    g_uri_unref(uri);
    return matches;
}

// How a local file goes out: files of the user's cases under their own
// sandboxing policy; the test hook's pages (a benchmark's reference pages,
// written by the benchmark itself) as the program's own, scripts running.
enum class LocalFilePolicy { sandboxed, test_page };

// Declared ahead because serve_app calls it in test builds. The default argument stands here and
// may not be repeated at the definition.
void serve_local_file(WebKitURISchemeRequest* request, FileAccessScope const& scope, char const* encoded_path,
                      LocalFilePolicy how = LocalFilePolicy::sandboxed);

void serve_app(WebKitURISchemeRequest* request, gpointer data)
{
    auto const& scheme = *static_cast<AppScheme*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
#ifdef QJ_TEST_HOOKS
    if (path.starts_with(test_file_prefix)) {
        char const* raw = webkit_uri_scheme_request_get_path(request);
        // The rest of the path is passed on still encoded, since serve_local_file decodes it:
        // "/.test-files/%2Ftmp%2Fa.html" hands over "%2Ftmp%2Fa.html". The prefix has matched, so
        // raw is not null here.
        serve_local_file(request, scheme.scope, raw + test_file_prefix.size(), LocalFilePolicy::test_page);
        return;
    }
#endif
    if (path.empty() || path == "/")
        path = "/index.html";
    // A foreign host and an unknown path both leave the body empty and get the same 404.
    auto body = has_host(request, "localhost") ? scheme.assets.lookup(path) : std::nullopt;
    if (!body) {
        not_found(request);
        return;
    }
    std::string type(content_type_for_path(path));
    // The path has been rewritten by now, so a request for "/" gets the index policy as well.
    if (path == "/index.html")
        finish_bytes(request, 200, "OK", type, std::move(*body),
                     {{"Content-Security-Policy", scheme.index_policy}, {"X-Content-Type-Options", "nosniff"}});
    else
        finish_bytes(request, 200, "OK", type, std::move(*body), {{"X-Content-Type-Options", "nosniff"}});
}

// Guesses from the name alone, as no file content is passed in. Both strings from GLib are owned
// here and freed after the copy; g_free accepts null.
std::string guess_type(std::filesystem::path const& path)
{
    gboolean uncertain = FALSE;
    char* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
    char* mime = type ? g_content_type_get_mime_type(type) : nullptr;
    std::string out = mime ? mime : "application/octet-stream";
    g_free(mime);
    g_free(type);
    return out;
}

// A local file inside the file-access scope, with ranges. It goes out under
// its own sandboxing policy and is never sniffed into another type.
void serve_local_file(WebKitURISchemeRequest* request, FileAccessScope const& scope, char const* encoded_path,
                      LocalFilePolicy how)
{
    // Decoding comes before the scope check, so the scope judges the very path that is opened:
    // "%2Fhome%2Fa.txt" becomes "/home/a.txt". A malformed escape gives null, hence an empty path
    // and a 404.
    char* decoded = encoded_path ? g_uri_unescape_string(encoded_path, nullptr) : nullptr;
    std::filesystem::path path = decoded ? decoded : "";
    g_free(decoded);
    if (!has_host(request, "localhost") || path.empty() || !scope.is_allowed(path) ||
        !std::filesystem::is_regular_file(path)) {
        not_found(request);
        return;
    }
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInputStream* stream = g_file_read(file, nullptr, nullptr);
    g_object_unref(file);
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    // The size can fail after the stream was opened, so the stream is released here if there is
    // one.
    if (!stream || error) {
        if (stream)
            g_object_unref(stream);
        not_found(request);
        return;
    }
    std::string type = guess_type(path);
    std::string policy(how == LocalFilePolicy::sandboxed ? local_file_policy(type) : std::string_view{});
    auto* headers = webkit_uri_scheme_request_get_http_headers(request);
    char const* range_header = headers ? soup_message_headers_get_one(headers, "Range") : nullptr;
    auto range = range_header ? parse_byte_range(range_header, size) : std::nullopt;
    if (range_header && !range) {
        g_object_unref(stream);
        finish_bytes(request, 416, "Range Not Satisfiable", "text/plain", "", {{"Content-Range", "bytes */" + std::to_string(size)}});
        return;
    }
    // Both ends of a range are inclusive: first 100 and last 199 give a length of 100 and, for
    // 1000 bytes, "bytes 100-199/1000". If the seek fails, the whole file goes out with status 200
    // instead.
    if (range && g_seekable_seek(G_SEEKABLE(stream), static_cast<goffset>(range->first), G_SEEK_SET, nullptr, nullptr)) {
        auto length = range->last - range->first + 1;
        finish(request, 206, "Partial Content", type, G_INPUT_STREAM(stream), static_cast<gint64>(length),
               {{"Accept-Ranges", "bytes"},
                {"Content-Range", "bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) + "/" +
                                      std::to_string(size)},
                {"X-Content-Type-Options", "nosniff"},
                {"Content-Security-Policy", policy}});
    } else {
        finish(request, 200, "OK", type, G_INPUT_STREAM(stream), static_cast<gint64>(size),
               {{"Accept-Ranges", "bytes"}, {"X-Content-Type-Options", "nosniff"}, {"Content-Security-Policy", policy}});
    }
    g_object_unref(stream);
}

// Drops just the slash that ends the host part: "/%2Fhome%2Fa.txt" passes on "%2Fhome%2Fa.txt".
// Without that slash a null goes on, which ends as a 404.
void serve_asset(WebKitURISchemeRequest* request, gpointer data)
{
    char const* raw = webkit_uri_scheme_request_get_path(request);
    serve_local_file(request, *static_cast<FileAccessScope const*>(data), raw && raw[0] == '/' ? raw + 1 : nullptr);
}

}

void register_app_scheme(WebKitWebContext* context, EmbeddedAssets const& assets, std::string const& index_policy,
                         FileAccessScope const& scope)
{
    // The context owns this from here on and deletes it through the function given last.
    auto* scheme = new AppScheme {assets, index_policy, scope};
    webkit_web_context_register_uri_scheme(context, "app", serve_app, scheme,
                                           [](gpointer data) { delete static_cast<AppScheme*>(data); });
}

void register_asset_scheme(WebKitWebContext* context, FileAccessScope const& scope)
{
    // The const_cast only fits the untyped pointer; serve_asset reads the scope as const again. No
    // destroy function is given because the scope belongs to the caller.
    webkit_web_context_register_uri_scheme(context, "asset", serve_asset, const_cast<FileAccessScope*>(&scope), nullptr);
}

}
