// The HTTP client against servers the user may have typed: certificates
// checked as browsers check them, and replies that cannot make the program
// hold more than their limit.
#include "fakes/full_disk.hpp"
#include "framework/http.hpp"
#include "framework/temp_dir.hpp"
#include "server/authorized.hpp"
#include "server/commands_impl.hpp"
#include "server/session.hpp"
#include "transfer/relay.hpp"
#include "transfer/batch_recorder.hpp"
#include "loopback.hpp"
#include "support.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

namespace qj::testing {
namespace {

using namespace std::chrono_literals;

// What the kernel may hold for a peer that stopped reading, on both ends of a
// loopback connection: anything the server managed to send beyond a limit
// must fit in here, where an endless reply read on would pass it at once.
constexpr uint64_t socket_buffers = 8 * 1024 * 1024;

// The length is counted from the body, so the client knows where the reply ends: "{}" gives
// Content-Length: 2. The close header tells it not to use the connection again.
std::string ok_reply(std::string_view body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// A server that answers one short reply to every request.
LoopbackServer::Script answers(std::string reply)
{
    // The reply is captured by copy because the server runs the script after this function has
    // returned.
    return [reply](Peer& peer) {
        peer.read_head();
        peer.send(reply);
    };
}

// One chunk of a chunked body: the size in hex, a line end, the bytes and another line end. 16 *
// 1024 bytes give the size 4000. An empty piece would give "0" and two line ends, which is how
// such a body ends, so callers must not pass one unless they mean that.
std::string chunk_of(std::string_view piece)
{
    std::ostringstream size;
    size << std::hex << piece.size();
    return size.str() + "\r\n" + std::string(piece) + "\r\n";
}

// Sends a chunked body that never ends (`first`, then `piece` again and
// again) until the client goes away.
LoopbackServer::Script endless_body(std::string head, std::string piece, std::string first = {})
{
    return [head, piece, first](Peer& peer) {
        peer.read_head();
        // An empty `first` is skipped, since sent as a chunk it would end the body. A failed send
        // means the client has gone.
        if (!peer.send(head) || (!first.empty() && !peer.send(chunk_of(first))))
            return;
        std::string chunk = chunk_of(piece);
        while (peer.send(chunk)) {
        }
    };
}

struct CertificateCase {
    char const* name;
    // Name, alternative names, then start and end of validity: -30, -1 lies in the past and 1, 30
    // in the future.
    CertificateDetails leaf;
    char const* host;
    bool signed_by_trusted_root;
    bool accepted;
};

// Each row starts a TLS server with its own certificate and sends one request to the host in the
// row. A name counts just when the alternative names carry it in the right kind, so an address
// written as DNS is refused, as is a name found only as the common name.
TEST(HttpHostNames, CertificatesAreCheckedAsBrowsersCheckThem)
{
    auto root = make_credential({"Quorva Jyx Test Root", "", -1, 30, true});
    auto stranger = make_credential({"Someone Else's Root", "", -1, 30, true});
    CertificateCase const cases[] = {
        {"a name in the alternative names", {"localhost", "DNS:localhost"}, "localhost", true, true},
        {"an address in the alternative names", {"127.0.0.1", "IP:127.0.0.1"}, "127.0.0.1", true, true},
        {"the name only as the common name", {"localhost", ""}, "localhost", true, false},
        {"the address only as the common name", {"127.0.0.1", ""}, "127.0.0.1", true, false},
        {"another name", {"localhost", "DNS:files.example.com"}, "localhost", true, false},
        {"the address written as a DNS name", {"127.0.0.1", "DNS:127.0.0.1"}, "127.0.0.1", true, false},
        {"expired", {"localhost", "DNS:localhost", -30, -1}, "localhost", true, false},
        {"not valid yet", {"localhost", "DNS:localhost", 1, 30}, "localhost", true, false},
        {"an untrusted root", {"localhost", "DNS:localhost"}, "localhost", false, false},
    };
    for (auto const& check : cases) {
        SCOPED_TRACE(check.name);
        auto leaf = make_credential(check.leaf, check.signed_by_trusted_root ? &root : &stranger);
        auto context = server_context(leaf);
        LoopbackServer server(answers(ok_reply("{}")), context.get());
        ScriptedApplication app;
        // Set before http_client(app) is called for this application, so the extra root is in
        // place when the handshake is checked.
        app.fake.mutable_config().extra_root_ca_pem = root.pem();
        http::Request request;
        request.url = "https://" + std::string(check.host) + ":" + std::to_string(server.port()) + "/api/v1/meta";
        request.timeout = 10s;
        auto reply = run_task(app, http_client(app).send(request));
#ifdef QJ_TEST_HOOKS
        // In a build without QJ_TEST_HOOKS the accepted rows fall through to the refusal below:
        // there the extra root gives no trust, and every row must fail.
        if (check.accepted) {
            ASSERT_TRUE(reply) << reply.error().description();
            EXPECT_EQ(reply->status, 200);
            continue;
        }
#endif
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().kind, http::FailureKind::Send) << "refused like any failed handshake";
    }
}

class HttpReplyLimits : public ::testing::Test {
protected:
    std::string origin(LoopbackServer const& server) { return "http://127.0.0.1:" + std::to_string(server.port()); }

    ScriptedApplication app;
};

TEST_F(HttpReplyLimits, AnEndlessBodyEndsAtTheLimitWithBadResponse)
{
    LoopbackServer server(endless_body("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
                                       std::string(16 * 1024, ' ')));
    auto meta = run_task(app, api_meta(app, origin(server)));
    ASSERT_FALSE(meta);
    EXPECT_EQ(meta.error(), app_error("bad_response", "The server's reply is too large to read."));
    // The byte count is final once the connection is done, so this wait comes before the two
    // checks on it.
    ASSERT_TRUE(server.wait_for_connections(1)) << "the client went away and the server stopped sending";
    // The lower bound shows that the data sent really went past the limit; the upper one allows
    // for what the kernel may buffer after the client stopped reading.
    EXPECT_GT(server.bytes_sent(), meta_reply_limit);
    EXPECT_LT(server.bytes_sent(), meta_reply_limit + socket_buffers);

    // The same server behind a caller with a larger limit: held to that one.
    http::Request request;
    request.url = origin(server) + "/api/v1/x";
    request.body_limit = 2 * 1024 * 1024;
    auto reply = run_task(app, http_client(app).send(request));
    // At this level a body over the limit is still a reply, because the head arrived whole. The
    // failure sits in body_failure and the part already read is dropped.
    ASSERT_TRUE(reply);
    ASSERT_TRUE(reply->body_failure);
    EXPECT_EQ(reply->body_failure->kind, http::FailureKind::Body);
    EXPECT_TRUE(reply->body_failure->over_limit);
    EXPECT_TRUE(reply->body.empty());
}

TEST_F(HttpReplyLimits, AReplyNestedTooDeepIsABadResponseAndNothingCrashes)
{
    for (size_t depth : {size_t(1000), size_t(100'000)}) {
        // Valid JSON, nested `depth` arrays deep. A depth of 1000 gives just 2006 bytes, so there
        // the nesting itself must be refused and not the size.
        LoopbackServer server(answers(ok_reply("{\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}")));
        auto meta = run_task(app, api_meta(app, origin(server)));
        ASSERT_FALSE(meta);
        // The deeper reply is also past api_meta's size limit, which ends it first.
        EXPECT_EQ(meta.error().code, "bad_response") << depth;
    }
}

TEST_F(HttpReplyLimits, ADeclaredLengthOverTheLimitIsRefusedBeforeTheBody)
{
    // Written by the server's script and read by the test, hence atomic; it has its final value
    // once wait_for_connections returns.
    std::atomic<bool> closed_before_body {false};
    LoopbackServer server([&](Peer& peer) {
        peer.read_head();
        // Ten thousand million bytes are promised and none sent, so the client has just the
        // declared length to go by when it decides to hang up.
        peer.send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 10000000000\r\n\r\n");
        closed_before_body = peer.wait_for_close(20s);
    });
    auto meta = run_task(app, api_meta(app, origin(server)));
    ASSERT_FALSE(meta);
    EXPECT_EQ(meta.error().code, "bad_response");
    ASSERT_TRUE(server.wait_for_connections(1));
    EXPECT_TRUE(closed_before_body.load()) << "the client hung up on the head, waiting for no byte of the body";

    // A length within the limit is read as usual.
    LoopbackServer fitting(answers(ok_reply(R"({"name":"Firm"})")));
    auto read = run_task(app, api_meta(app, origin(fitting)));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ((*read)["name"], "Firm");
}

TEST_F(HttpReplyLimits, AnErrorReplyIsHeldToTheErrorLimitWhateverTheCallersLimit)
{
    LoopbackServer server(endless_body("HTTP/1.1 500 Oops\r\nTransfer-Encoding: chunked\r\n\r\n", std::string(16 * 1024, 'x')));
    http::Request request;
    request.url = origin(server) + "/api/v1/x";
    // The caller's limit applies to a success; with status 500 http::default_body_limit holds
    // instead.
    request.body_limit = api_reply_limit;
    auto reply = run_task(app, http_client(app).send(request));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    ASSERT_TRUE(reply->body_failure);
    ASSERT_TRUE(server.wait_for_connections(1));
    EXPECT_LT(server.bytes_sent(), http::default_body_limit + socket_buffers);
    EXPECT_EQ(server_error(*reply), app_error("http", "The server answered 500.", 500));
}

TEST_F(HttpReplyLimits, AHeadThatNeverEndsIsNoReply)
{
    LoopbackServer server([](Peer& peer) {
        peer.read_head();
        if (!peer.send("HTTP/1.1 200 OK\r\n"))
            return;
        // Each line is a complete header of 1012 bytes, but the blank line that would end the head
        // is never sent.
        std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
        while (peer.send(line)) {
        }
    });
    http::Request request;
    request.url = origin(server) + "/api/v1/x";
    auto reply = run_task(app, http_client(app).send(request));
    ASSERT_FALSE(reply);
    // No head was completed, so there is no reply to hang a body failure on; the request fails as
    // if it had not been answered.
    EXPECT_EQ(reply.error().kind, http::FailureKind::Send);
    ASSERT_TRUE(server.wait_for_connections(1));
    EXPECT_LT(server.bytes_sent(), http::head_limit + socket_buffers);
}

TEST_F(HttpReplyLimits, OneRequestAtItsLimitLeavesTheOthersInFlightAlone)
{
    // The endless reply starts only once the other request is half read, and
    // the other one ends only after the endless one was cut off.
    std::atomic<bool> other_half_sent {false};
    LoopbackServer endless([&](Peer& peer) {
        peer.read_head();
        // Waits at most 2000 times 5 ms, ten seconds, so that a stalled partner cannot hang the
        // test.
        for (int i = 0; i < 2000 && !other_half_sent; ++i)
            std::this_thread::sleep_for(5ms);
        if (!peer.send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"))
            return;
        std::string chunk = chunk_of(std::string(16 * 1024, ' '));
        while (peer.send(chunk)) {
        }
    });
    std::string const body = R"({"name":"Firm","padding":")" + std::string(20'000, 'p') + R"("})";
    LoopbackServer slow([&](Peer& peer) {
        peer.read_head();
        auto reply = ok_reply(body);
        // The head and the first half of the body go out first. The body is 20028 bytes, so 10014
        // are held back.
        auto half = reply.size() - body.size() / 2;
        if (!peer.send(reply.substr(0, half)))
            return;
        other_half_sent = true;
        // Waits for the endless connection to be over, so the second half is sent after the cut.
        endless.wait_for_connections(1);
        peer.send(reply.substr(half));
    });

    // The promise brings the result out of the detached coroutine. Both requests go through the
    // same application, so damage done to the other one would show here.
    std::promise<Result<nlohmann::json>> other;
    asio::co_spawn(
        app.runtime().context(),
        [&]() -> asio::awaitable<void> { other.set_value(co_await api_meta(app, origin(slow))); }, asio::detached);
    auto cut = run_task(app, api_meta(app, origin(endless)));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().code, "bad_response");
    auto read = other.get_future().get();
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ((*read)["name"], "Firm");
    EXPECT_EQ((*read)["padding"].get<std::string>().size(), 20'000u);
    EXPECT_EQ(endless.connections_done(), 1);
}

// Runs on the full disk that the test below makes: the process temp folder,
// where downloads go, is on it.
TEST_F(HttpReplyLimits, FullDiskDownloadChild)
{
    auto disk = full_disk_dir();
    if (!disk)
        GTEST_SKIP() << "runs only inside ApiFetchFileOnAFullDisk.StopsWithTheCacheErrorAndLeavesNoPartialFile";
    ::setenv("TMPDIR", disk->c_str(), 1);
    // Makes sure the download lands on the full disk; elsewhere it could succeed.
    ASSERT_TRUE(process_temp_dir().string().starts_with(disk->string()));
    std::string const body(4 * 1024 * 1024, 'z');
    LoopbackServer server([&](Peer& peer) {
        peer.read_head();
        peer.send("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nConnection: close\r\n\r\n");
        for (size_t at = 0; at < body.size() && peer.send(std::string_view(body).substr(at, 64 * 1024)); at += 64 * 1024) {
        }
    });
    // The application and origin are parameters and not captures: the lambda is a temporary, while
    // parameters live in the coroutine's own frame. The session is unlocked when the coroutine
    // ends, before the fetch below starts. The token runs for another hour, so it has not expired
    // when it is used.
    run_task(app, [](ScriptedApplication& app, std::string origin) -> asio::awaitable<void> {
        auto session = co_await app.auth().lock();
        session->server_origin = origin;
        session->access = AccessToken {"access-token", app.clock().now() + 1h};
    }(app, origin(server)));

    auto fetched = run_task(app, api_fetch_file(app, "/api/v1/matters/m1/evidence/e1/download"));
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), app_error("cache", "No space left on device (os error 28)"));
    // is_empty throws on a missing path, so the folder's existence is settled first.
    ASSERT_TRUE(std::filesystem::exists(process_temp_dir()));
    EXPECT_TRUE(std::filesystem::is_empty(process_temp_dir())) << "no partial file is left";
    remove_process_temp_dir();
}

TEST(ApiFetchFileOnAFullDisk, StopsWithTheCacheErrorAndLeavesNoPartialFile)
{
    // The text must match the fixture and test name above, because the child is picked by it.
    QJ_RUN_ON_FULL_DISK("HttpReplyLimits.FullDiskDownloadChild");
}

// The transfers' client without a session: enough to relay a stream.
class PlainTransferClient final : public TransferClient {
public:
    PlainTransferClient(Application& application, std::string origin) : m_application(application), m_origin(origin) {}

    asio::awaitable<SendResult> send(TransferRequest) override { co_return unexpected(no_send()); }
    // Turns a transfer request into a plain HTTP one and the answer back. A body or time limit
    // that is not set leaves the default of http::Request in place. No head at all becomes a
    // NoReply failure; a body that broke off stays a reply with body_failure set, so the relay can
    // tell the two apart.
    asio::awaitable<SendResult> send_streaming(TransferRequest request, BodyReceiver receiver) override
    {
        http::Request plain;
        plain.method = request.method;
        plain.url = m_origin + request.path;
        if (request.body)
            plain.body = *request.body;
        plain.on_success_chunk = receiver;
        plain.cancellation = request.cancellation;
        if (request.time_limit)
            plain.timeout = *request.time_limit;
        auto response = co_await http_client(m_application).send(std::move(plain));
        if (!response)
            co_return unexpected(SendFailure {SendFailure::Kind::NoReply, network_error(response.error())});
        TransferReply reply;
        reply.status = response->status;
        reply.body = std::move(response->body);
        reply.body_failure = response->body_failure;
        co_return reply;
    }
    asio::awaitable<void> wait(std::chrono::milliseconds) override { co_return; }

private:
    static SendFailure no_send() { return {SendFailure::Kind::NoReply, app_error("network", "not here")}; }
    Application& m_application;
    std::string m_origin;
};

TEST_F(HttpReplyLimits, AnEventLineWithoutEndEndsTheStreamAtTheEventLimit)
{
    // The first chunk holds one whole event and the start of a second, `data: `. What follows is
    // the letter d in 64 KiB pieces with no line end, so the second event keeps growing in the
    // parser until its limit.
    LoopbackServer server(endless_body("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n",
                                       std::string(64 * 1024, 'd'), "event: token\r\ndata: \"before\"\n\ndata: "));
    PlainTransferClient client(app, origin(server));
    BatchRecorder recorder;
    auto relayed = run_task(app, relay_event_stream(client, TransferTiming {}, "/api/v1/assistant/stream",
                                                     nlohmann::json::object(), "s1", recorder.sink()));
    ASSERT_FALSE(relayed);
    EXPECT_EQ(relayed.error(), app_error("bad_response", "The server sent an event too large to pass on."));
    EXPECT_EQ(recorder.events(), std::vector<std::string> {R"({"id":"s1","event":"token","data":"before"})"})
        << "the event before the endless one still went out";
    ASSERT_TRUE(server.wait_for_connections(1));
    EXPECT_LT(server.bytes_sent(), EventStreamParser::default_pending_limit + socket_buffers);
}


// A page that takes each batch after `work`, on a thread of its own, as a web
// view runs its listeners: the events it saw, in order, and how large the
// batches were.
class SlowPage {
public:
    explicit SlowPage(std::chrono::milliseconds work) : m_work(work), m_thread([this] { run(); }) {}
    // Lets the thread finish before the members go. Stopping does not drop batches: run() returns
    // when the queue is empty, so what is still waiting is taken first.
    ~SlowPage()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    StreamBatchSink sink()
    {
        // Queues the batch and returns without waiting for the page, so the relay learns through
        // `taken` when the page is done with it. The sink holds `this`, so the page must outlive
        // the relay.
        return [this](std::string batch, std::function<void()> taken) {
            std::lock_guard lock(m_mutex);
            m_waiting.emplace_back(std::move(batch), std::move(taken));
            m_most_waiting = std::max(m_most_waiting, m_waiting.size());
            m_changed.notify_all();
        };
    }
    std::vector<nlohmann::json> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // The most batches handed over and not yet taken at one time.
    size_t most_waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_most_waiting;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_waiting.empty())
                return;
            auto [batch, taken] = std::move(m_waiting.front());
            m_waiting.pop_front();
            lock.unlock();
            std::this_thread::sleep_for(m_work);
            auto parsed = nlohmann::json::parse(batch);
            lock.lock();
            for (auto& event : parsed)
                m_events.push_back(std::move(event));
            lock.unlock();
            // Called after the events are stored, so whoever hears that a batch was taken finds
            // them in events(). The lock is released first because the callback may lead straight
            // to the sink, which takes the same mutex, and a std::mutex cannot be locked twice by
            // one thread.
            taken();
            lock.lock();
        }
    }

    std::chrono::milliseconds m_work;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<std::string, std::function<void()>>> m_waiting;
    std::vector<nlohmann::json> m_events;
    size_t m_most_waiting = 0;
    bool m_stopping = false;
    // Declared last so that it starts last: run() uses the members above, which must exist by
    // then.
    std::thread m_thread;
};

// Reads the head and the body "{}" of the relay's request: a connection
// closed with a byte unread is reset, and the reply's last bytes lost.
void read_stream_request(Peer& peer)
{
    peer.read_head();
    for (int byte = 0; byte < 2; ++byte)
        (void)peer.wait_for_close(std::chrono::seconds(5));
}

std::string const event_stream_head =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n";

// A stream of `count` events "data: <n>", sent as fast as the socket takes them.
LoopbackServer::Script flood(int count)
{
    return [count](Peer& peer) {
        read_stream_request(peer);
        if (!peer.send(event_stream_head))
            return;
        std::string piece;
        for (int n = 0; n < count; ++n) {
            piece += "data: " + std::to_string(n) + "\n\n";
            // Events are packed into chunks of a little over 16 KiB. The second condition sends
            // the rest after the last event, which would otherwise be lost.
            if (piece.size() > 16 * 1024 || n == count - 1) {
                if (!peer.send(chunk_of(piece)))
                    return;
                piece.clear();
            }
        }
        // The chunk of size zero ends the body properly, so the relay sees an end and not a broken
        // connection.
        peer.send("0\r\n\r\n");
    };
}

// The events' data, which must count up from 0 without a gap.
void expect_counting(std::vector<nlohmann::json> const& events, size_t count)
{
    // Checked first so that the loop stays within the list. A failed assertion here leaves this
    // function but not the test that called it.
    ASSERT_GE(events.size(), count);
    for (size_t n = 0; n < count; ++n) {
        ASSERT_EQ(events[n]["id"], "flood");
        // flood() names no event, and "message" is the default name for such events in an event
        // stream.
        ASSERT_EQ(events[n]["event"], "message");
        // The data text is passed on as JSON: "7" arrives as the number 7.
        ASSERT_EQ(events[n]["data"], n) << "event " << n << " out of order or missing";
    }
}

TEST_F(HttpReplyLimits, AFloodOfEventsReachesThePageWholeInBatchesOneAtATime)
{
    constexpr int count = 200'000;
    LoopbackServer server(flood(count));
    PlainTransferClient client(app, origin(server));
    StreamDelivery delivery;
    StreamRelayStats stats;
    std::vector<nlohmann::json> events;
    size_t most_waiting = 0;
    {
        SlowPage page(std::chrono::milliseconds(2));
        auto relayed = run_task(app, relay_event_stream(client, TransferTiming {}, "/api/v1/assistant/stream",
                                                         nlohmann::json::object(), "flood", page.sink(), delivery, &stats));
        events = page.events();
        ASSERT_TRUE(relayed) << relayed.error().message << "; events " << events.size() << ", sent " << server.bytes_sent();
        most_waiting = page.most_waiting();
    }
    ASSERT_EQ(events.size(), count + 1u) << "every event, then the end";
    expect_counting(events, count);
    EXPECT_EQ(events.back()["event"], "end");
    EXPECT_EQ(most_waiting, 1u) << "never a second batch before the page took the first";
    EXPECT_EQ(stats.events, count + 1u);
    // With 200,001 events this allows at most 10,000 batches.
    EXPECT_LT(stats.batches * 20, stats.events) << "events go in batches, not one by one";
    EXPECT_LE(stats.largest_batch_bytes, delivery.batch_bytes);
    EXPECT_LE(stats.peak_backlog_bytes, delivery.backlog_limit);
}

TEST_F(HttpReplyLimits, AFloodThatOutrunsThePageEndsWithItsErrorAfterTheEventsBefore)
{
    constexpr int count = 200'000;
    LoopbackServer server(flood(count));
    PlainTransferClient client(app, origin(server));
    StreamDelivery delivery;
    // The flood is about 2.7 MB of text, far more than this, and the page takes 200 ms for a
    // batch, so the backlog must overflow.
    delivery.backlog_limit = 64 * 1024;
    StreamRelayStats stats;
    std::vector<nlohmann::json> events;
    {
        SlowPage page(std::chrono::milliseconds(200));
        auto relayed = run_task(app, relay_event_stream(client, TransferTiming {}, "/api/v1/assistant/stream",
                                                         nlohmann::json::object(), "flood", page.sink(), delivery, &stats));
        ASSERT_FALSE(relayed);
        EXPECT_EQ(relayed.error(), stream_overflow_error());
        events = page.events();
    }
    ASSERT_FALSE(events.empty());
    ASSERT_LT(events.size(), static_cast<size_t>(count));
    // The list may stop early but must have no gap: the events before the overflow are the first
    // ones, in order, without an "end".
    expect_counting(events, events.size());
    EXPECT_EQ(events.size(), stats.events) << "what was read went to the page, nothing more";
    EXPECT_LE(stats.peak_backlog_bytes, delivery.backlog_limit);
    ASSERT_TRUE(server.wait_for_connections(1)) << "the relay stopped reading";
    EXPECT_LT(server.bytes_sent(), delivery.backlog_limit + socket_buffers);
}

TEST_F(HttpReplyLimits, AStreamThatFallsSilentEndsWithItsErrorAndHeartbeatsKeepItGoing)
{
    TransferTiming timing;
    // The limit is for the silence between bytes, not the whole stream. The heartbeat row lasts
    // five times 150 ms, 750 in all, well past 400, yet passes because each pause is about 150.
    timing.stream_idle_limit = std::chrono::milliseconds(400);
    struct Case {
        char const* name;
        bool sends_head;
        std::vector<std::string> pieces;   // one every 150 ms, then silence or the end
        bool falls_silent;
        // The six of the last row are four heartbeats, one data event and the end.
        size_t events;
    };
    Case const cases[] = {
        {"accepted, then nothing at all", false, {}, true, 0},
        {"silent after an event", true, {"data: 1\n\n"}, true, 1},
        {"heartbeats, then an event and the end", true, {":\n\n", ":\n\n", ":\n\n", ":\n\n", "data: 2\n\n"}, false, 6},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&c](Peer& peer) {
            read_stream_request(peer);
            if (c.sends_head)
                peer.send(event_stream_head);
            for (auto const& piece : c.pieces) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                peer.send(chunk_of(piece));
            }
            if (!c.falls_silent) {
                peer.send("0\r\n\r\n");
                return;
            }
            // Keeps the connection open without sending, so the relay has to end by its own idle
            // limit.
            peer.wait_for_close(std::chrono::seconds(20));
        });
        PlainTransferClient client(app, origin(server));
        BatchRecorder recorder;
        auto relayed = run_task(app, relay_event_stream(client, timing, "/api/v1/assistant/stream",
                                                         nlohmann::json::object(), "s1", recorder.sink()));
        if (c.falls_silent) {
            ASSERT_FALSE(relayed);
            EXPECT_EQ(relayed.error(), stream_idle_error(timing.stream_idle_limit)) << relayed.error().message;
        } else {
            // The message is built just when the check fails, so error() is not asked of a
            // success.
            EXPECT_TRUE(relayed) << relayed.error().code << " " << relayed.error().message;
        }
        EXPECT_EQ(recorder.events().size(), c.events);
    }
}
}
}
