#pragma once

// The bodies of the session commands, callable without the router (tests,
// benchmarks).

#include "framework/application.hpp"
#include "framework/app_error.hpp"
#include "framework/invocation.hpp"
#include "framework/shared_answer.hpp"

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qj {

// The method upper-cased (full Unicode upper-casing) when it is then an HTTP
// token; nothing otherwise.
std::optional<std::string> http_method_token(std::string_view method);
// The file extension for a reply's Content-Type value.
std::string_view extension_for_content_type(std::optional<std::string_view> header);

// api_request's answer as the JSON text it is answered to the page: in
// memory, or with `share` a reply above `reply_received_shared_above` in the
// shared memory it was received in, checked and put in order there.
//
// A smaller reply is checked and put in order in memory, and the bridge then
// writes it to the shared memory it goes on in: writing through a mapping of
// shared memory, as putting a reply in order where it stands does, costs far
// more than that one more copy (measured: a third less of the program's time
// for a reply of 150 KB, a quarter for 1 MiB, half for 4 MiB: 37.8 against
// 18.2 ms from its last byte until the answer is sealed). A larger one is
// held only once: a reply of 16 MiB reached the page no sooner for the copy.
inline constexpr uint64_t reply_received_shared_above = 8 * 1024 * 1024;
using ApiAnswer = std::variant<std::string, SharedAnswer>;
[[nodiscard]] asio::awaitable<Result<ApiAnswer>> api_request_answer(Application& application, std::string method,
                                                                    std::string path, std::optional<nlohmann::json> body,
                                                                    bool share);
// api_request for a page's call, answered through `responder`: sent at once
// from the calling thread when the session's token is usable as it stands,
// else in a runtime task that waits for the session.
void start_api_request(Application& application, std::string method, std::string path,
                       std::optional<nlohmann::json> body, std::unique_ptr<Responder> responder);
[[nodiscard]] asio::awaitable<Result<nlohmann::json>> api_request(Application& application, std::string method,
                                                                  std::string path, std::optional<nlohmann::json> body);
[[nodiscard]] asio::awaitable<Result<nlohmann::json>> api_meta(Application& application, std::string server);
[[nodiscard]] asio::awaitable<Result<std::string>> api_fetch_file(Application& application, std::string path);
[[nodiscard]] asio::awaitable<Result<bool>> auth_restore(Application& application, std::string server);
// How long the idle lock waits for guarded windows to send their pending
// saves and close (the pages wait at most 5 s, plus a margin), and how often
// it looks.
inline constexpr std::chrono::milliseconds idle_close_wait {6'000};
inline constexpr std::chrono::milliseconds idle_close_poll {50};

// Asks every window but "main" and `kept` (empty for none) to close, waits
// for them at most `idle_close_wait`, then destroys what is left.
asio::awaitable<void> close_windows_first(Application& application, std::string const& kept);

asio::awaitable<void> lock_idle(Application& application);

}
