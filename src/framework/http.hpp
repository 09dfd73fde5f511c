#pragma once

// The HTTP client every request to the web service goes through, on libcurl.
//
// Each send builds a new curl handle for that one request and drops it after:
// no connection, TLS session or cookie is carried from one request to the
// next. Redirects are never followed (a 3xx reply is answered like any other
// reply), TLS 1.2 is the minimum, and server certificates are checked against
// the root certificates built into the program only: the system's certificate
// folder is switched off. The host is matched as browsers match it: against
// the certificate's subject alternative names only (an IP address against its
// IP entries), never against the subject's common name. What a reply may hold
// in memory is bounded (Request::body_limit, head_limit). The time limit covers the whole exchange, from
// connecting until the last body byte.
//
// The transfers run on one curl multi loop on a thread of its own, so any
// number of requests travel at once without taking a runtime thread each. The
// callbacks of a Request (on_head, on_body_chunk, on_upload_progress, a
// BodyReader) run on that thread: they must be short and must not block; post
// longer work elsewhere (UiThread::post, the runtime).

#include "framework/expected.hpp"
#include "framework/shared_answer.hpp"

#include <asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qj::http {

struct Header {
    std::string name;
    std::string value;
};

// A request body read from a file: `length` bytes from `offset` on. The file
// is opened when the request starts; a file shorter than the range fails the
// request (FailureKind::Body).
struct FileRange {
    std::filesystem::path path;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// A request body produced piece by piece on the HTTP thread. `read` fills the
// front of `into` and answers how many bytes it wrote, 0 at the end of the
// body, or a failure text, which ends the request (FailureKind::Body).
// With `length` the request announces a Content-Length, without it the body
// goes out chunked.
struct BodyReader {
    std::function<Expected<size_t, std::string>(std::span<uint8_t> into)> read;
    std::optional<uint64_t> length;
};

// No body, the bytes of a text, a file range, or a reader.
using Body = std::variant<std::monostate, std::string, FileRange, BodyReader>;

// Stops a request from any thread. Once cancelled, the request ends as soon
// as the HTTP thread sees it (within milliseconds), with FailureKind::Cancelled,
// unless it had already ended.
class Cancellation {
public:
    void cancel();
    bool cancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_cancelled {false};
};

struct Response;

// What a reply read into memory may hold unless its request says otherwise:
// room for one record or a short list, and for any error reply.
constexpr uint64_t default_body_limit = 1024 * 1024;
// The head of a reply (status line and every header) is never longer.
constexpr uint64_t head_limit = 256 * 1024;

struct Request {
    std::string method = "GET";   // sent as written
    std::string url;              // absolute http or https URL
    std::vector<Header> headers;  // sent in this order after the client's own (User-Agent)
    Body body;
    // The limit on the whole exchange.
    std::chrono::milliseconds timeout = std::chrono::seconds(120);

    // Called once when the final status line and headers have arrived (the
    // body is still to come). Returning false ends the exchange there: the
    // reply is answered with its head and an empty body, without failure.
    std::function<bool(Response const& head)> on_head;
    // When set, the body is handed over chunk by chunk as it arrives and is
    // not collected in Response::body. Returning false ends the exchange
    // there, without failure.
    std::function<bool(std::string_view chunk)> on_body_chunk;
    // Like on_body_chunk, but for a success reply (2xx) only: any other reply
    // is collected in Response::body as usual.
    std::function<bool(std::string_view chunk)> on_success_chunk;
    // The most bytes Response::body may collect; an error reply (not 2xx)
    // collects at most default_body_limit. A reply that declares a longer
    // Content-Length, or whose body grows past the limit, ends there with
    // Response::body_failure (FailureKind::Body) and an empty body: no further
    // byte is read. Chunks handed to a callback do not count.
    uint64_t body_limit = default_body_limit;
    // When set, the body of a success reply (2xx) longer than this, declared
    // or as it grows, is received straight into shared memory
    // (Response::shared_body) for the page instead of Response::body, within
    // the same limit. A reply that breaks off keeps none of it.
    std::optional<uint64_t> share_success_body_above;
    // Bytes of the request body sent so far and in all (0 when unknown);
    // called whenever the count moves.
    std::function<void(uint64_t sent, uint64_t total)> on_upload_progress;

    std::shared_ptr<Cancellation> cancellation;   // optional
};

enum class FailureKind {
    Builder,     // the request could not be formed (bad URL, a header with control characters, an unreadable file)
    Send,        // no reply: no connection, name lookup, TLS handshake, or the limit passed before the reply
    Body,        // the reply came but its body broke off (connection lost, limit passed), or the request body failed
    Cancelled,   // Cancellation::cancel
};

// Why a request got no complete reply. Carries nothing of the request but
// its URL: no header value, no body.
struct Failure {
    FailureKind kind = FailureKind::Send;
    std::string url;   // the request's URL; empty when it never went out
    // A reply body that broke off because it was longer than the request's
    // body_limit (or no memory could hold it), not because of the connection.
    bool over_limit = false;

    // "error sending request for url (https://host/api/v1/x)" and the like:
    // "builder error", "error sending request", "request or response body
    // error", "request cancelled", followed by " for url (<url>)" once the
    // request was sent.
    std::string description() const;
};

struct Response {
    uint16_t status = 0;
    std::vector<Header> headers;   // as received; names keep their case
    std::string body;              // empty when Request::on_body_chunk took the body
    // A success reply's body received into shared memory
    // (Request::share_success_body_above); `body` is then empty.
    std::shared_ptr<SharedAnswerBuffer> shared_body;
    // The status and headers arrived, but the body did not come whole.
    std::optional<Failure> body_failure;

    // The first header of that name (compared without regard to ASCII case).
    std::optional<std::string_view> header(std::string_view name) const;
};

// What every client of the program shares. The roots are the built-in bundle;
// `extra_root_ca_pem` adds roots beside them and is honoured in test builds only.
struct ClientSettings {
    std::string user_agent;
    std::string extra_root_ca_pem;
};

// A client for one request: cheap to make, holds only its settings.
class Client {
public:
    explicit Client(ClientSettings settings) : m_settings(std::move(settings)) {}

    // Sends the request and completes on the awaiting coroutine's executor
    // with the reply (any status) or the failure that left no reply.
    asio::awaitable<Expected<Response, Failure>> send(Request request) const;
    // Sends the request and calls `done` once with the reply or the failure:
    // on the HTTP thread, or at once on the calling thread when the request
    // cannot be formed. `done` must be short (see the callbacks above).
    using Done = std::function<void(Expected<Response, Failure>)>;
    void start(Request request, Done done) const;

    ClientSettings const& settings() const { return m_settings; }

private:
    ClientSettings m_settings;
};

// The built-in root certificates (PEM), embedded when the program is built.
std::string_view built_in_root_certificates();

}
