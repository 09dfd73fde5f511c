#pragma once

// Requests to the web service with the session's bearer token, and the
// mapping of their failures to the error value. Used by the proxy commands of
// this folder and by the transfers (src/transfer).

#include "framework/application.hpp"
#include "framework/http.hpp"
#include "framework/app_error.hpp"
#include "server/auth_state.hpp"

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qj {

// The origin and a usable access token, both copies the caller owns.
struct SessionAccess {
    std::string server_origin;
    std::string access_token;
};

// The session's origin and an access token that expires more than 30 seconds
// from now, refreshing it first (under the session lock, so concurrent
// callers share one refresh). The lock is released when this returns, on
// every path: the caller sends its request without it.
// Errors: 401 "signed_out"; "keychain"; "network"; "bad_response"; the
// refresh reply's own codes other than for 400 and 401.
[[nodiscard]] asio::awaitable<Result<SessionAccess>> session_access(Application& application);

// session_access without waiting: the origin and the access token when the
// session lock is free and the token is usable as it stands; nothing when
// getting them would mean waiting for the lock, a refresh or a sign-in (the
// caller then takes session_access's way). Any thread.
std::optional<SessionAccess> session_access_now(Application& application);

// Drops the access token (keeping the origin), under the session lock, if it
// is still `rejected_token`: what a caller does when the service answered 401
// to the token it was handed. A token another task refreshed meanwhile stays,
// so however many calls meet one expiry, one refresh runs.
asio::awaitable<void> drop_access_token(Application& application, std::string rejected_token);

// A client with the program's user agent and the built-in roots.
http::Client http_client(Application& application);
// The limit on a whole exchange with the web service (120 s; tests scale it).
std::chrono::milliseconds request_limit(Application& application);
// A request to `origin` + `path` (plain concatenation) with the bearer token
// and the standard limit; the caller adds its own headers and body.
http::Request authorized_request(std::string method, SessionAccess const& access, std::string const& path);

// How the reply to an authorized request is read: what its body may hold in
// memory, or a receiver that takes a success reply's body as it arrives.
struct ReplyReading {
    uint64_t body_limit = http::default_body_limit;
    std::function<bool(std::string_view chunk)> on_success_chunk;
    // A success body longer than this goes to shared memory
    // (http::Request::share_success_body_above).
    std::optional<uint64_t> share_above;
};

// What the replies read whole may hold. A page of the API's longest lists and
// the case export's manifest stay far below api_reply_limit; the server's
// description and the token replies are a few short fields.
constexpr uint64_t api_reply_limit = 64 * 1024 * 1024;
constexpr uint64_t meta_reply_limit = 64 * 1024;
constexpr uint64_t token_reply_limit = 64 * 1024;

// The request send_authed sends: `body`, when given, as compact JSON with the
// keys of every object in byte order, read as `reading` says.
http::Request authed_request(Application& application, std::string method, SessionAccess const& access,
                             std::string const& path, std::optional<nlohmann::json> const& body, ReplyReading reading);

// Sends authed_request once. Any reply, whatever its status, is answered; no
// reply gives network_error.
[[nodiscard]] asio::awaitable<Result<http::Response>> send_authed(Application& application, std::string method,
                                                                  SessionAccess access, std::string path,
                                                                  std::optional<nlohmann::json> body,
                                                                  ReplyReading reading = {});

// After a 401 reply to a request sent with `refused_token`: drop that token,
// session_access again (a refresh unless another task refreshed meanwhile),
// and send once more. This reply is final, whatever its status.
[[nodiscard]] asio::awaitable<Result<http::Response>> send_again_after_refusal(Application& application,
                                                                               std::string refused_token,
                                                                               std::string method, std::string path,
                                                                               std::optional<nlohmann::json> body,
                                                                               ReplyReading reading = {});

// session_access, send_authed, and after a 401 reply send_again_after_refusal.
[[nodiscard]] asio::awaitable<Result<http::Response>> send_authed_with_retry(Application& application,
                                                                             std::string method, std::string path,
                                                                             std::optional<nlohmann::json> body,
                                                                             ReplyReading reading = {});

// Passes only paths inside the web service's API: "/api/v1/" and more. Also
// refuses what would let a request with the token leave the API once the
// server resolves the path: dot segments (also percent-encoded), backslashes
// and control characters. Error: "bad_path" "Only Desktop API paths are allowed."
[[nodiscard]] Result<void> api_path_rule(std::string_view path);

// The error value of an unsuccessful reply: its status, the body's
// error.code (else "http") and error.message (else "The server answered
// <status>."), and duplicateOf for the code "duplicate".
AppError server_error(http::Response const& reply);

// A header's media type, without parameters or the white space around it.
std::string_view media_type_of(std::string_view header);

// The error value of a request without (complete) reply: "network",
// "Can't reach Quorva Jyx: " + the failure's description.
AppError network_error(http::Failure const& failure);

// The error value of a reply whose body did not arrive whole: one cut in
// transit (the connection broke, the time limit passed) is network_error
// like a request without reply; one longer than the caller may hold is
// "bad_response" "The server's reply is too large to read."
AppError body_failure_error(http::Failure const& failure);

}
