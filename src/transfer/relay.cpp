/*
 * Posts a request whose reply is an event stream and passes the events to a window in paced JSON
 * batches. Two coroutines run side by side: relay sends the request, while its receiver parses
 * each piece and puts the events into the shared Outbox; deliver takes batches out, at most one a
 * frame and one in flight at a time. The Outbox's mutex covers the reading thread, the delivery
 * loop and the page's acknowledgement. relay closes the Outbox after its last event, and the call
 * ends when the page has taken everything.
 */
#include "transfer/relay.hpp"

#include "server/authorized.hpp"
#include "transfer/reply.hpp"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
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

AppError stream_overflow_error()
{
    return app_error("network", "The answer came faster than this window could show it, so it was stopped.");
}

AppError stream_idle_error(std::chrono::milliseconds limit)
{
    // Truncates to whole seconds: 120000 ms reads as 120, 1500 ms as 1.
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return app_error_owned(0, "network",
                           "Can't reach Quorva Jyx: the server sent nothing for " + std::to_string(seconds) + " seconds.");
}

namespace {

using Clock = std::chrono::steady_clock;

// The events between the reading thread and the page, and the time of the
// last byte read.
class Outbox {
public:
    explicit Outbox(StreamDelivery delivery) : m_delivery(delivery) {}

    // False, and nothing added, when the backlog would pass its limit;
    // `always` is for the relay's own last event.
    bool add(std::string event, bool always = false)
    {
        std::lock_guard lock(m_mutex);
        // The waiting bytes exclude the batch in flight. With a limit of 1000 and 900 waiting, an
        // event of 100 bytes fits and one of 101 is refused.
        if (!always && m_waiting_bytes + event.size() > m_delivery.backlog_limit)
            return false;
        m_waiting_bytes += event.size();
        m_waiting.push_back(std::move(event));
        m_stats.events += 1;
        m_stats.peak_backlog_bytes = std::max(m_stats.peak_backlog_bytes, m_waiting_bytes);
        return true;
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }

    // The next batch, when one may go: none is on its way and some wait.
    std::optional<std::string> next_batch()
    {
        std::lock_guard lock(m_mutex);
        if (m_in_flight || m_waiting.empty())
            return std::nullopt;
        // With batch_bytes at 20 and events of 8 bytes, the second passes as 9+1+8+1 = 19 and the
        // third fails as 18+1+8+1 = 28, so the batch closes at 19 bytes.
        std::string batch = "[";
        // The next event, its comma and the closing bracket must fit; the first goes whatever its size.
        while (!m_waiting.empty() &&
               (batch.size() == 1 || batch.size() + 1 + m_waiting.front().size() + 1 <= m_delivery.batch_bytes)) {
            if (batch.size() > 1)
                batch += ',';
            batch += m_waiting.front();
            m_waiting_bytes -= m_waiting.front().size();
            m_waiting.pop_front();
        }
        batch += ']';
        m_in_flight = true;
        m_stats.batches += 1;
        m_stats.largest_batch_bytes = std::max(m_stats.largest_batch_bytes, batch.size());
        return batch;
    }

    // Reached through the callback given to the sink; until then next_batch gives nothing and
    // drained stays false.
    void taken()
    {
        std::lock_guard lock(m_mutex);
        m_in_flight = false;
    }

    // Closed, and every event taken by the page.
    bool drained() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed && m_waiting.empty() && !m_in_flight;
    }

    void heard()
    {
        std::lock_guard lock(m_mutex);
        m_last_heard = Clock::now();
    }

    // Still reading, and nothing heard for longer than `limit`.
    bool silent_for(std::chrono::milliseconds limit) const
    {
        std::lock_guard lock(m_mutex);
        // Once closed, silence no longer counts, so waiting for a slow page to take the last
        // batches doesn't cancel anything.
        return !m_closed && Clock::now() - m_last_heard > limit;
    }

    StreamRelayStats stats() const
    {
        std::lock_guard lock(m_mutex);
        return m_stats;
    }

private:
    StreamDelivery const m_delivery;
    mutable std::mutex m_mutex;
    std::deque<std::string> m_waiting;
    size_t m_waiting_bytes = 0;
    bool m_in_flight = false;
    bool m_closed = false;
    // Starts at construction, so waiting for the reply's first byte counts towards the idle limit
    // too.
    Clock::time_point m_last_heard = Clock::now();
    StreamRelayStats m_stats;
};

std::string event_text(std::string const& id, StreamEvent const& event)
{
    // Bytes that are not UTF-8, in id for instance, become U+FFFD here; the default handler would
    // throw.
    return stream_event_json(id, event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Hands the batches on, one a frame at most and each after the one before was
// taken, until the outbox is drained; ends a stream that falls silent.
asio::awaitable<void> deliver(std::shared_ptr<Outbox> outbox, StreamBatchSink sink, StreamDelivery delivery,
                              std::chrono::milliseconds idle_limit, std::shared_ptr<http::Cancellation> cancellation,
                              std::shared_ptr<bool> fell_silent)
{
    asio::steady_timer timer(co_await asio::this_coro::executor);
    while (!outbox->drained()) {
        // The sink must see to it that this callback runs even if the window is gone: without it
        // the outbox never drains and this loop never ends. The callback shares ownership, so a
        // late call still finds the outbox.
        if (auto batch = outbox->next_batch())
            sink(std::move(*batch), [outbox] { outbox->taken(); });
        if (!*fell_silent && outbox->silent_for(idle_limit)) {
            *fell_silent = true;
            // The flag is set first, so that relay can tell this cancel from a connection that
            // broke by itself.
            cancellation->cancel();
        }
        timer.expires_after(delivery.frame);
        std::error_code ignored;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
}

}

asio::awaitable<Result<void>> relay_event_stream(TransferClient& client, TransferTiming timing, std::string path,
                                                 nlohmann::json body, std::string id, StreamBatchSink sink,
                                                 StreamDelivery delivery, StreamRelayStats* stats)
{
    if (auto allowed = api_path_rule(path); !allowed)
        co_return unexpected(std::move(allowed).error());

    auto cancellation = std::make_shared<http::Cancellation>();
    TransferRequest request {"POST", std::move(path)};
    request.headers.emplace_back("accept", "text/event-stream");
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.time_limit = timing.stream_limit;
    request.cancellation = cancellation;

    auto outbox = std::make_shared<Outbox>(delivery);
    auto fell_silent = std::make_shared<bool>(false);

    // The receiver runs on the reading thread, one piece after the other.
    struct Reading {
        EventStreamParser parser;
        std::optional<AppError> failure;
        std::vector<StreamEvent> events;
    };
    auto reading = std::make_shared<Reading>();
    auto receiver = [reading, outbox, id](std::string_view piece) -> bool {
        outbox->heard();
        reading->events.clear();
        auto fed = reading->parser.feed(piece, reading->events);
        for (auto const& event : reading->events) {
            if (!outbox->add(event_text(id, event))) {
                reading->failure = stream_overflow_error();
                return false;
            }
        }
        if (!fed) {
            reading->failure = std::move(fed).error();
            return false;
        }
        return true;
    };

    // Kept in a named local because the coroutine reads its captures through this closure, which
    // must live until the await below is over.
    auto relay = [&]() -> asio::awaitable<Result<void>> {
        auto sent = co_await client.send_streaming(std::move(request), std::move(receiver));
        Result<void> answer = Ok {};
        // Asked first, since the cancel surfaces as a failed send or a broken body and would
        // otherwise be reported as one. A reply that still arrived whole is judged as usual.
        if (*fell_silent && (!sent || sent->body_failure)) {
            answer = unexpected(stream_idle_error(timing.stream_idle_limit));
        } else if (!sent) {
            answer = unexpected(std::move(sent).error().error);
        } else if (!sent->success()) {
            auto error = reply_error(*sent);
            outbox->add(event_text(id, StreamEvent {"error", nlohmann::json {{"error", error.message}}}), true);
            answer = unexpected(std::move(error));
        } else if (reading->failure) {
            answer = unexpected(std::move(*reading->failure));
        } else if (sent->body_failure) {
            answer = unexpected(network_error(*sent->body_failure));
        } else {
            // Reached just when a success body was read to its end; of the failures above, a
            // refusing reply alone adds an event, and the others show only in the answer.
            outbox->add(event_text(id, StreamEvent {"end", nullptr}), true);
        }
        // Comes after the last add: closing earlier could let deliver finish with that event still
        // to come, and never closing would keep it looping.
        outbox->close();
        co_return answer;
    };

    using namespace asio::experimental::awaitable_operators;
    // Waits for both, so the answer comes after the page has taken the last batch; deliver yields
    // nothing, which leaves relay's result as the value.
    auto answer = co_await (relay() && deliver(outbox, std::move(sink), delivery, timing.stream_idle_limit,
                                               cancellation, fell_silent));
    if (stats)
        *stats = outbox->stats();
    co_return answer;
}

}
