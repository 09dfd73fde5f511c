/*
 * Sends transfer requests over HTTP with the session's token and turns each response into a
 * TransferReply. Both kinds of send go through prepare, which moves the request's parts out, so a
 * request serves for one send. A missing session and a missing reply come back as different
 * failure kinds, because callers treat them differently; a response of any status counts as a
 * reply.
 */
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
    // The request has been built by now, so this copy of the token is overwritten rather than left
    // in memory.
    std::fill(access->access_token.begin(), access->access_token.end(), '\0');
    prepared.timeout = request.time_limit.value_or(request_limit(application));
    prepared.body_limit = request.reply_limit;
    prepared.cancellation = std::move(request.cancellation);
    // Added after the headers authorized_request has set; one of the same name would be a second
    // header, not a replacement.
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
    if (auto type = response->header("Content-Type"))
        reply.content_type = std::string(*type);
    // A body that broke off is still a reply: its status is known, and the failure travels beside
    // it.
    reply.body_failure = std::move(response->body_failure);
    co_return reply;
}

asio::awaitable<SendResult> SessionTransferClient::send_streaming(TransferRequest request, BodyReceiver receiver)
{
    auto prepared = co_await prepare(m_application, request);
    if (!prepared)
        co_return unexpected(std::move(prepared).error());

    // Touched only on the HTTP thread until the send completes.
    auto stopped = std::make_shared<bool>(false);
    // The handler moves away with the request, so it shares the flag with this coroutine instead
    // of referring to it.
    prepared->on_success_chunk = [stopped, receiver = std::move(receiver)](std::string_view chunk) {
        *stopped = !receiver(chunk);
        return !*stopped;
    };

    auto client = http_client(m_application);
    auto response = co_await client.send(std::move(*prepared));
    if (!response)
        co_return unexpected(SendFailure {SendFailure::Kind::NoReply, network_error(response.error())});
    TransferReply reply;
    reply.status = response->status;
    reply.body = std::move(response->body);
    if (auto type = response->header("Content-Type"))
        reply.content_type = std::string(*type);
    reply.body_failure = std::move(response->body_failure);
    // Lets the caller tell a body its receiver ended from one the connection lost.
    reply.stopped = *stopped;
    co_return reply;
}

asio::awaitable<void> SessionTransferClient::wait(std::chrono::milliseconds duration)
{
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    // Takes the timer's error, such as an aborted wait, so that it ends the wait without an
    // exception.
    std::error_code ignored;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
}

}
