#pragma once

// The server-sent event relay behind api_stream: one POST with the session's
// token, its reply cut into events as it arrives and handed on one by one.

#include "framework/app_error.hpp"
#include "transfer/client.hpp"
#include "transfer/event_stream.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace qj {

using StreamEventSink = std::function<void(StreamEvent const&)>;

// {id, event, data} in that order: the payload of the "stream" event.
nlohmann::ordered_json stream_event_json(std::string const& id, StreamEvent const& event);

// Posts `body` to `path` and hands each event of a success reply to `emit`,
// then {"end", null}. An unsuccessful reply is handed on as {"error",
// {error: message}} and answered with its error value; a reply that breaks
// off ends with "network" and nothing more is handed on.
[[nodiscard]] asio::awaitable<Result<void>> relay_event_stream(TransferClient& client, TransferTiming timing,
                                                               std::string path, nlohmann::json body,
                                                               StreamEventSink emit);

}
