#pragma once

#include "framework/http.hpp"
#include "framework/app_error.hpp"

#include <asio/awaitable.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qj {

// Time limits and back-off waits of the transfers, in one place so tests can
// scale them down.
struct TransferTiming {
    // The wait before the status check after the nth retryable chunk failure.
    std::array<std::chrono::milliseconds, 5> retry_waits {std::chrono::seconds(2), std::chrono::seconds(4),
                                                          std::chrono::seconds(8), std::chrono::seconds(16),
                                                          std::chrono::seconds(16)};
    // A chunk that isn't sent and answered within this is a broken connection.
    std::chrono::milliseconds chunk_limit = std::chrono::seconds(120);
    std::chrono::milliseconds stream_limit = std::chrono::seconds(600);
    // An event stream that sends no byte, not even a heartbeat, for this long
    // is taken as gone: as long as any other request may take whole.
    std::chrono::milliseconds stream_idle_limit = std::chrono::seconds(120);
    std::chrono::milliseconds multipart_limit = std::chrono::seconds(180);
};

// One request to the web service, sent with the session's bearer token.
struct TransferRequest {
    std::string method;   // "GET", "POST" or "PUT"
    std::string path;     // appended to the session's origin as it is; may carry a query
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    // The whole exchange, reading the reply included; the client's own limit when empty.
    std::optional<std::chrono::milliseconds> time_limit;
    // What a reply read whole may hold (http::Request::body_limit); every
    // reply of the transfers is one record.
    uint64_t reply_limit = http::default_body_limit;
    // Stops the request from any thread (optional).
    std::shared_ptr<http::Cancellation> cancellation;
};

struct TransferReply {
    uint16_t status = 0;
    // The whole body; for a streamed success reply only what the receiver
    // didn't take (nothing).
    std::string body;
    // Its Content-Type header, when it has one.
    std::optional<std::string> content_type;
    // The reply broke off (or ran out of time) while its body was read.
    std::optional<http::Failure> body_failure;
    // The receiver of a streamed body asked to stop reading.
    bool stopped = false;

    bool success() const { return status >= 200 && status <= 299; }
};

// A request that got no reply.
struct SendFailure {
    enum class Kind {
        Session,   // no token could be had (signed out, refresh refused, credential store)
        NoReply,   // the connection failed, broke or ran out of time before a reply
    };
    Kind kind;
    AppError error;   // the session's own error, or the "network" error of the client
};

using SendResult = Expected<TransferReply, SendFailure>;

// Receives a success reply's body piece by piece, in order, on whichever
// thread reads it; answering false stops the reading.
using BodyReceiver = std::function<bool(std::string_view piece)>;

// What the transfers need of the session and the HTTP client. Every request
// is prepared afresh: the token is taken from the session (refreshed when due)
// and a new client sends it; nothing is repeated after a 401.
class TransferClient {
public:
    virtual ~TransferClient() = default;

    virtual asio::awaitable<SendResult> send(TransferRequest request) = 0;
    // Like send, but a success reply's body goes to `receiver` as it arrives
    // instead of into the reply; other replies are read whole (at most
    // http::default_body_limit).
    virtual asio::awaitable<SendResult> send_streaming(TransferRequest request, BodyReceiver receiver) = 0;
    // Waits on the runtime's timer without holding a thread.
    virtual asio::awaitable<void> wait(std::chrono::milliseconds duration) = 0;
};

}
