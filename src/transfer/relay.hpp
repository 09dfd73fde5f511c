#pragma once

// The server-sent event relay behind api_stream: one POST with the session's
// token, its reply cut into events as it arrives and handed to the page in
// batches.

#include "framework/app_error.hpp"
#include "transfer/client.hpp"
#include "transfer/event_stream.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace qj {

// {id, event, data} in that order: one event as the page receives it.
nlohmann::ordered_json stream_event_json(std::string const& id, StreamEvent const& event);

// How the events reach the page. A server may send events far faster than a
// page can take them (tens of thousands a second): one page event each would
// queue without bound and freeze the page. So they go in batches, at most one
// a frame, and the next batch waits until the page has taken the one before.
//
// What a relay holds is bounded: the events read and not yet taken (at most
// backlog_limit), the one batch on its way (at most batch_bytes, or one event
// longer than that) and the unfinished block (EventStreamParser's limit). A
// server that outruns its page by more than the backlog ends the stream with
// stream_overflow_error after the events before: none is ever dropped.
struct StreamDelivery {
    std::chrono::milliseconds frame = std::chrono::milliseconds(16);
    size_t batch_bytes = 64 * 1024;
    size_t backlog_limit = 8 * 1024 * 1024;
};

// A batch: the JSON text of an array of events ({id, event, data}). `taken`
// is to be called, from any thread, once the page has it.
using StreamBatchSink = std::function<void(std::string batch, std::function<void()> taken)>;

// What a relay did, for tests and the benchmark.
struct StreamRelayStats {
    size_t events = 0;
    size_t batches = 0;
    size_t largest_batch_bytes = 0;
    size_t peak_backlog_bytes = 0;
};

AppError stream_overflow_error();
// The stream's server sent no byte (no event, no heartbeat) for `limit`.
AppError stream_idle_error(std::chrono::milliseconds limit);

// Posts `body` to `path` and hands each event of a success reply to the page,
// then {"end", null}, and answers once the page has taken the last batch. An
// unsuccessful reply is handed on as {"error", {error: message}} and answered
// with its error value; a reply that breaks off, falls silent for
// timing.stream_idle_limit or outruns its page ends with its error and
// nothing more is handed on.
[[nodiscard]] asio::awaitable<Result<void>> relay_event_stream(TransferClient& client, TransferTiming timing,
                                                               std::string path, nlohmann::json body, std::string id,
                                                               StreamBatchSink sink, StreamDelivery delivery = {},
                                                               StreamRelayStats* stats = nullptr);

}
