/*
 * Sends requests to the web service under the session's access token, rules on which paths may be
 * asked for, and turns failures into AppErrors. A call gets its token from session_access, has its
 * request built by authed_request and sent by send_authed; a 401 drops that token and leads to one
 * more attempt with a newly obtained one. The senders do not apply api_path_rule themselves, so a
 * path from outside has to pass it first. A reply with an error status is still returned as a
 * reply, and server_error makes an error of it.
 */
#include "server/authorized.hpp"

#include "framework/json_input.hpp"
#include "server/session.hpp"

#include <algorithm>
#include <cctype>

namespace qj {

namespace {

// Returns -1 for a character that is not a hex digit, which callers test before using the value;
// 'c' and 'C' both give 12.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path part with %XX escapes decoded once (other bytes unchanged).
std::string percent_decoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the sign; "%zz" or a "%2" at the end is copied as
        // it stands. Decoded output is not scanned again, so "%252e" becomes "%2e" and not ".".
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool is_control(char c)
{
    // Plain char may be signed, and without the cast the bytes of non-ASCII UTF-8 text would be
    // negative and pass for control characters.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// What a server could resolve out of the API: a "." or ".." segment, a
// backslash (read as "/" by URL parsers), or a control character, whether
// written plainly or percent-encoded.
bool leaves_the_api(std::string_view path_part)
{
    // Both forms are searched because either can hide a step upwards: "/api/v1/%2e%2e/x" looks
    // harmless as written and shows its ".." only once decoded.
    for (auto const& text : {std::string(path_part), percent_decoded(path_part)}) {
        for (char c : text)
            if (c == '\\' || is_control(c))
                return true;
        size_t start = 0;
        // With <= an empty segment after a final slash is still visited. The last segment sets
        // start to size + 1, which ends the loop.
        while (start <= text.size()) {
            size_t end = text.find('/', start);
            if (end == std::string::npos)
                end = text.size();
            std::string_view segment(text.data() + start, end - start);
            // Only a whole segment counts, so names such as "a..b" or "..." pass.
            if (segment == "." || segment == "..")
                return true;
            start = end + 1;
        }
    }
    return false;
}

// Gives null for anything but an object, so lookups can be nested on input of unknown shape. The
// pointer leads into the given object and is valid only as long as that is.
nlohmann::json const* member(nlohmann::json const& object, char const* key)
{
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}

http::Client http_client(Application& application)
{
    auto const& config = application.config();
    return http::Client(http::ClientSettings {"QuorvaJyx-Desktop/" + config.version + " (linux)", config.extra_root_ca_pem});
}

std::chrono::milliseconds request_limit(Application& application)
{
    return application.state().get<AuthState>().timing().request_limit;
}

http::Request authorized_request(std::string method, SessionAccess const& access, std::string const& path)
{
    http::Request request;
    request.method = std::move(method);
    // The two are joined as they are, so the path must start with "/"; otherwise its first
    // characters would run on into the host or port.
    request.url = access.server_origin + path;
    request.headers.push_back({"Authorization", "Bearer " + access.access_token});
    return request;
}

http::Request authed_request(Application& application, std::string method, SessionAccess const& access,
                             std::string const& path, std::optional<nlohmann::json> const& body, ReplyReading reading)
{
    auto request = authorized_request(std::move(method), access, path);
    request.timeout = request_limit(application);
    request.body_limit = reading.body_limit;
    request.on_success_chunk = std::move(reading.on_success_chunk);
    request.share_success_body_above = reading.share_above;
    if (body) {
        request.headers.push_back({"Content-Type", "application/json"});
        // Invalid UTF-8 in a string is written as the replacement character; the default handler
        // would throw here.
        request.body = body->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return request;
}

asio::awaitable<Result<http::Response>> send_authed(Application& application, std::string method,
                                                    SessionAccess access, std::string path,
                                                    std::optional<nlohmann::json> body, ReplyReading reading)
{
    auto request = authed_request(application, std::move(method), access, path, body, std::move(reading));
    // The temporary client lives until the whole expression is done, and so across the suspension.
    auto reply = co_await http_client(application).send(std::move(request));
    // Overwrites this frame's copy of the token before the outcome is looked at, so it happens on
    // failure too.
    std::fill(access.access_token.begin(), access.access_token.end(), '\0');
    if (!reply)
        co_return unexpected(network_error(reply.error()));
    co_return std::move(*reply);
}

asio::awaitable<Result<http::Response>> send_authed_with_retry(Application& application, std::string method,
                                                               std::string path, std::optional<nlohmann::json> body,
                                                               ReplyReading reading)
{
    auto access = co_await session_access(application);
    if (!access)
        co_return unexpected(std::move(access).error());
    // The access is moved into the first attempt, so a copy is kept to say which token was
    // refused.
    std::string sent_token = access->access_token;
    // Method, path, body and reading are copied here because a second attempt may need them again.
    auto reply = co_await send_authed(application, method, std::move(*access), path, body, reading);
    // Only a 401 leads to a second attempt. A network failure goes back at once, since the request
    // may already have reached the server.
    if (!reply || reply->status != 401) {
        std::fill(sent_token.begin(), sent_token.end(), '\0');
        co_return reply;
    }
    co_return co_await send_again_after_refusal(application, std::move(sent_token), std::move(method), std::move(path),
                                                std::move(body), std::move(reading));
}

asio::awaitable<Result<http::Response>> send_again_after_refusal(Application& application, std::string refused_token,
                                                                 std::string method, std::string path,
                                                                 std::optional<nlohmann::json> body, ReplyReading reading)
{
    // Has to come before session_access, which might otherwise hand out the refused token again.
    // The second reply is returned whatever its status, so another 401 cannot start a loop.
    co_await drop_access_token(application, std::move(refused_token));
    auto again = co_await session_access(application);
    if (!again)
        co_return unexpected(std::move(again).error());
    co_return co_await send_authed(application, std::move(method), std::move(*again), std::move(path), std::move(body),
                                   std::move(reading));
}

Result<void> api_path_rule(std::string_view path)
{
    auto refused = [] { return unexpected(app_error("bad_path", "Only Desktop API paths are allowed.")); };
    // The prefix is eight characters long and may stand alone: "/api/v1/" is accepted, "/api/v1"
    // is not.
    if (path.size() < 8 || !path.starts_with("/api/v1/"))
        return refused();
    for (char c : path)
        if (is_control(c))
            return refused();
    // Without a "?" or "#" both finds give npos, the largest value, and substr takes the whole
    // path. Dots in a query are no path segments, so "/api/v1/items?next=../x" is accepted.
    auto path_part = path.substr(0, std::min(path.find('?'), path.find('#')));
    if (leaves_the_api(path_part))
        return refused();
    return {};
}

// Cuts "text/html ; charset=utf-8" down to "text/html", with its case unchanged. The result is a
// view into the header, which must outlive it.
std::string_view media_type_of(std::string_view header)
{
    auto media = header.substr(0, header.find(';'));
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!media.empty() && is_space(media.front()))
        media.remove_prefix(1);
    while (!media.empty() && is_space(media.back()))
        media.remove_suffix(1);
    return media;
}

AppError server_error(http::Response const& reply)
{
    nlohmann::json body;
    // A body that failed to arrive or does not parse is treated as null, and the defaults below
    // then stand: a 502 gives the code "http" and "The server answered 502."
    if (!reply.body_failure) {
        body = parse_outside_json(reply.body);
        if (body.is_discarded())
            body = nullptr;
    }
    std::string code = "http";
    std::string message = "The server answered " + std::to_string(reply.status) + ".";
    // Code and message are taken separately, so a reply with just one of them in usable form keeps
    // the default for the other.
    if (auto const* error = member(body, "error")) {
        if (auto const* text = member(*error, "code"); text && text->is_string())
            code = text->get<std::string>();
        if (auto const* text = member(*error, "message"); text && text->is_string())
            message = text->get<std::string>();
    }
    AppError result = app_error_owned(reply.status, code, std::move(message));
    // For this code the field is set even when the server names no original; it is then a JSON
    // null.
    if (code == "duplicate") {
        auto const* duplicate = member(body, "duplicateOf");
        result.duplicate_of = duplicate ? *duplicate : nlohmann::json(nullptr);
    }
    return result;
}

AppError network_error(http::Failure const& failure)
{
    // Status 0 stands where an HTTP status would be, because no usable reply came.
    return app_error_owned(0, "network", "Can't reach Quorva Jyx: " + failure.description());
}

AppError body_failure_error(http::Failure const& failure)
{
    // A reply over the size limit means the server was reached, so it is not reported as a network
    // failure.
    if (failure.over_limit)
        return app_error("bad_response", "The server's reply is too large to read.");
    return network_error(failure);
}

}
