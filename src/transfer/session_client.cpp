#include "transfer/session_client.hpp"

#include "server/authorized.hpp"

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <memory>

namespace qj {

namespace {

// The session's token on a request of its own, or the session's error.
asio::awaitable<Expected<http::Request, SendFailure>> prepare(Application& application, TransferRequest& request)
{
    auto access = co_await session_access(application);
    if (!access)
        co_return unexpected(SendFailure {SendFailure::Kind::Session, std::move(access).error()});
    auto prepared = authorized_request(std::move(request.method), *access, request.path);
    std::fill(access->access_token.begin(), access->access_token.end(), '\0');
    prepared.timeout = request.time_limit.value_or(request_limit(application));
    for (auto& [name, value] : request.headers)
        prepared.headers.push_back({std::move(name), std::move(value)});
    if (request.body)
        prepared.body = std::move(*request.body);
    co_return prepared;
}

}

asio::awaitable<SendResult> SessionTransferClient::send(TransferRequest request)
{
    auto prepared = co_await prepare(m_application, request);
    if (!prepared)
        co_return unexpected(std::move(prepared).error());
    auto client = http_client(m_application);
    auto response = co_await client.send(std::move(*prepared));
    if (!response)
        co_return unexpected(SendFailure {SendFailure::Kind::NoReply, network_error(response.error())});
    TransferReply reply;
    reply.status = response->status;
    reply.body = std::move(response->body);
    reply.body_failure = std::move(response->body_failure);
    co_return reply;
}

asio::awaitable<SendResult> SessionTransferClient::send_streaming(TransferRequest request, BodyReceiver receiver)
{
    auto prepared = co_await prepare(m_application, request);
    if (!prepared)
        co_return unexpected(std::move(prepared).error());

    // Touched only on the HTTP thread until the send completes.
    struct Stream {
        uint16_t status = 0;
        std::string error_body;
        bool stopped = false;
        BodyReceiver receiver;
    };
    auto stream = std::make_shared<Stream>();
    stream->receiver = std::move(receiver);
    prepared->on_head = [stream](http::Response const& head) {
        stream->status = head.status;
        return true;
    };
    prepared->on_body_chunk = [stream](std::string_view chunk) {
        if (stream->status >= 200 && stream->status <= 299) {
            if (stream->receiver(chunk))
                return true;
            stream->stopped = true;
            return false;
        }
        size_t room = error_body_limit - stream->error_body.size();
        stream->error_body.append(chunk.substr(0, room));
        return chunk.size() < room;
    };

    auto client = http_client(m_application);
    auto response = co_await client.send(std::move(*prepared));
    if (!response)
        co_return unexpected(SendFailure {SendFailure::Kind::NoReply, network_error(response.error())});
    TransferReply reply;
    reply.status = response->status;
    reply.body = std::move(stream->error_body);
    reply.body_failure = std::move(response->body_failure);
    reply.stopped = stream->stopped;
    co_return reply;
}

asio::awaitable<void> SessionTransferClient::wait(std::chrono::milliseconds duration)
{
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    std::error_code ignored;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
}

}
