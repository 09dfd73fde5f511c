#include "transfer/relay.hpp"

#include "server/authorized.hpp"
#include "transfer/reply.hpp"

#include <memory>
#include <vector>

namespace qj {

nlohmann::ordered_json stream_event_json(std::string const& id, StreamEvent const& event)
{
    nlohmann::ordered_json payload;
    payload["id"] = id;
    payload["event"] = event.event;
    payload["data"] = event.data;
    return payload;
}

asio::awaitable<Result<void>> relay_event_stream(TransferClient& client, TransferTiming timing, std::string path,
                                                 nlohmann::json body, StreamEventSink emit)
{
    if (auto allowed = api_path_rule(path); !allowed)
        co_return unexpected(std::move(allowed).error());

    TransferRequest request {"POST", std::move(path)};
    request.headers.emplace_back("accept", "text/event-stream");
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.time_limit = timing.stream_limit;

    // The receiver runs on the reading thread, one piece after the other.
    struct Relay {
        EventStreamParser parser;
        std::optional<AppError> failure;
        std::vector<StreamEvent> events;
    };
    auto relay = std::make_shared<Relay>();
    auto receiver = [relay, emit](std::string_view piece) -> bool {
        relay->events.clear();
        auto fed = relay->parser.feed(piece, relay->events);
        for (auto const& event : relay->events)
            emit(event);
        if (!fed) {
            relay->failure = std::move(fed).error();
            return false;
        }
        return true;
    };

    auto sent = co_await client.send_streaming(std::move(request), std::move(receiver));
    if (!sent)
        co_return unexpected(std::move(sent).error().error);
    if (!sent->success()) {
        auto error = reply_error(*sent);
        emit(StreamEvent {"error", nlohmann::json {{"error", error.message}}});
        co_return unexpected(std::move(error));
    }
    if (relay->failure)
        co_return unexpected(std::move(*relay->failure));
    if (sent->body_failure)
        co_return unexpected(network_error(*sent->body_failure));
    emit(StreamEvent {"end", nullptr});
    co_return Ok {};
}

}
