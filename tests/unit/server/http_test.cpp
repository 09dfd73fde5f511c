/*
 * Checks the HTTP client against a real local web service: what a request looks like on arrival,
 * how replies and failures come back, and which certificate roots count. The HttpClient fixture
 * resets a service that outlives the single test; a test then scripts a fault for a path, sends
 * through a ScriptedApplication and reads the service's log of what arrived. Failures have two
 * places: the Expected holds one when there is no reply to hand back, while body_failure sits
 * inside a reply whose head came but whose body went wrong. The HttpTrust tests use an HTTPS
 * service, and one of them runs this same binary again as a child process.
 */
#include "framework/http.hpp"
#include "server/authorized.hpp"
#include "fakes/open_answers.hpp"
#include "support.hpp"

#include <openssl/sha.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace qj::testing {
namespace {

using namespace std::chrono_literals;

std::string sha256_hex(std::string_view bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(), digest);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        // The high four bits go first, so byte 0x3c gives "3" and then "c", matching the
        // lower-case text in the service's bodySha256.
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// Waits (without a fixed sleep in the test's logic) until `condition` holds.
template<typename Condition>
bool eventually(Condition condition, std::chrono::seconds limit = 20s)
{
    // The steady clock keeps the limit true even if the system's time of day is changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look, because the condition may have come true during the final sleep.
    return condition();
}

class HttpClient : public ::testing::Test {
protected:
    // Drives the client's coroutine to its end and hands back the result, so a test can go on in
    // plain sequence. The request is taken by value, which lets a caller send the same one twice.
    Expected<http::Response, http::Failure> send(http::Request request)
    {
        return run_task(app, http_client(app).send(std::move(request)));
    }
    http::Request get(std::string const& path)
    {
        http::Request request;
        request.url = service->url() + path;
        // Bounds a test whose reply fails to come; tests about time or cancellation set their own
        // limit.
        request.timeout = 5s;
        return request;
    }
    void SetUp() override
    {
        service = StandInService::shared();
        // The skip returns from SetUp at once, so the null pointer is not used below, and the test
        // body does not run.
        if (!service)
            GTEST_SKIP() << "the stand-in web service needs node and `npm ci` in tests/service";
        // Tests count log entries from zero and script their own faults, so nothing of the test
        // before may remain.
        service->reset();
    }

    StandInService* service = nullptr;
    ScriptedApplication app;
};

TEST_F(HttpClient, SendsTheProgramsUserAgentAndAnswersTheReply)
{
    auto reply = send(get("/api/v1/meta"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(nlohmann::json::parse(reply->body).contains("minDesktopVersion"));
    EXPECT_TRUE(reply->header("content-type").has_value());
    auto entries = service->requests_to("/api/v1/meta");
    // Must be an ASSERT: the next line indexes the first entry.
    ASSERT_EQ(entries.size(), 1u);
    // The whole string is compared, so a change of version or platform text has to be made here
    // too.
    EXPECT_EQ(entries[0]["headers"]["user-agent"], "QuorvaJyx-Desktop/0.1.33 (linux)");
}

TEST_F(HttpClient, AnswersARedirectWithoutFollowingIt)
{
    service->fault({{"path", "/api/v1/meta"},
                    {"status", 302},
                    {"headers", {{"Location", service->url() + "/api/v1/me"}}},
                    {"body", ""}});
    auto reply = send(get("/api/v1/meta"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    // The redirect points at this same service, so following it would have left an entry in the
    // log.
    EXPECT_TRUE(service->requests_to("/api/v1/me").empty());
}

TEST_F(HttpClient, TimeLimitCoversWaitingForTheReplyAndReadingTheBody)
{
    // No head ever comes, so the limit ends the request without a reply, and the failure is of
    // kind Send.
    service->fault({{"path", "/api/v1/meta"}, {"hang", true}});
    auto request = get("/api/v1/meta");
    request.timeout = 300ms;
    auto silent = send(request);
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error().kind, http::FailureKind::Send);
    EXPECT_EQ(silent.error().description(), "error sending request for url (" + service->url() + "/api/v1/meta)");

    // The head comes at once, the body one byte every 100 ms: the limit passes while it travels.
    service->fault({{"path", "/api/v1/meta"}, {"dripBytes", 1}, {"dripIntervalMs", 100}});
    // At one byte per 100 ms, a limit of 300 ms leaves room for about three bytes. The head is in
    // by then, so the reply is kept and the failure goes into body_failure, with a text of its
    // own.
    auto slow = send(request);
    ASSERT_TRUE(slow);
    ASSERT_TRUE(slow->body_failure.has_value());
    EXPECT_EQ(slow->body_failure->description(),
              "request or response body error for url (" + service->url() + "/api/v1/meta)");
}

TEST_F(HttpClient, ReportsABodyThatBreaksOffAndAConnectionCutBeforeTheReply)
{
    // The head arrives before the cut, so status 200 stays readable beside the body failure.
    service->fault({{"path", "/api/v1/meta"}, {"cutAfterBytes", 5}});
    auto cut = send(get("/api/v1/meta"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->status, 200);
    ASSERT_TRUE(cut->body_failure.has_value());
    EXPECT_EQ(cut->body_failure->kind, http::FailureKind::Body);
    EXPECT_FALSE(cut->body_failure->over_limit) << "a cut is the connection's doing";

    // Now there is not even a status to report, so the Expected itself holds the failure.
    service->fault({{"path", "/api/v1/meta"}, {"cutBeforeHeaders", true}});
    auto none = send(get("/api/v1/meta"));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().kind, http::FailureKind::Send);
}

TEST_F(HttpClient, ReceivesALongSuccessBodyIntoSharedMemoryWithinTheLimit)
{
    std::string const long_body(300'000, 'x');
    // Sends one request under a given fault. Success bodies above 100,000 bytes are to go to
    // shared memory: 300,000 does, the five bytes of "short" do not. The fault is taken by value
    // because the path is added to it.
    auto request = [&](nlohmann::json fault, uint64_t limit = http::default_body_limit) {
        fault["path"] = "/api/v1/meta";
        service->fault(fault);
        auto request = get("/api/v1/meta");
        request.share_success_body_above = 100'000;
        request.body_limit = limit;
        return send(std::move(request));
    };
    // Taken before the first request, so the comparison at the end shows whether a shared body was
    // left open.
    size_t before = open_shared_answers();
    auto shared = request({{"status", 200}, {"body", long_body}});
    ASSERT_TRUE(shared);
    ASSERT_TRUE(shared->shared_body);
    EXPECT_TRUE(shared->body.empty());
    auto received = shared->shared_body->bytes();
    ASSERT_TRUE(received);
    EXPECT_EQ(std::string_view(received->data(), received->size()), long_body);
    // Replaces the reply with a failure to let go of its shared body, which would otherwise still
    // count at the end.
    shared = {unexpected(http::Failure {})};

    // A short body, and any body of an error reply, stay in memory.
    auto short_reply = request({{"status", 200}, {"body", "short"}});
    ASSERT_TRUE(short_reply);
    EXPECT_FALSE(short_reply->shared_body);
    EXPECT_EQ(short_reply->body, "short");
    auto error = request({{"status", 500}, {"body", long_body}});
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->shared_body);
    EXPECT_EQ(error->body, long_body);

    // Past the limit, or broken off: a body failure, and nothing of it kept.
    for (auto fault : {nlohmann::json {{"status", 200}, {"body", long_body}, {"cutAfterBytes", 200'000}},
                       nlohmann::json {{"status", 200}, {"body", long_body + long_body}}}) {
        // The first fault breaks off at 200,000 bytes, under the limit of 500,000 but already past
        // the sharing threshold; the second runs to 600,000 and so exceeds the limit.
        auto failed = request(fault, 500'000);
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->body_failure.has_value());
        EXPECT_FALSE(failed->shared_body);
    }
    EXPECT_EQ(open_shared_answers(), before);
}

TEST_F(HttpClient, RefusesToFormARequestWithAControlCharacterInAHeader)
{
    auto request = get("/api/v1/meta");
    // CR LF ends a header line, so the rest of this value would arrive as a header of its own.
    request.headers.push_back({"X-Note", "one\r\nInjected: yes"});
    auto reply = send(request);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, http::FailureKind::Builder);
    EXPECT_EQ(reply.error().description(), "builder error");
    // The log for all paths is empty: the request was refused before it reached the service.
    EXPECT_TRUE(service->log().empty());
}

TEST_F(HttpClient, StreamsTheBodyChunkByChunkAndStopsWhenAsked)
{
    // Four bytes every 5 ms spread the body over time, so that it comes in more than one chunk.
    service->fault({{"path", "/api/v1/meta"}, {"dripBytes", 4}, {"dripIntervalMs", 5}});
    std::vector<std::string> chunks;
    auto request = get("/api/v1/meta");
    request.on_body_chunk = [&](std::string_view chunk) {
        // Copies the bytes, since a string_view does not own them and the chunks are joined only
        // after the reply is complete.
        chunks.emplace_back(chunk);
        return true;
    };
    auto reply = send(request);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->body_failure);
    // Bytes given to the callback are not gathered in the reply as well.
    EXPECT_TRUE(reply->body.empty());
    EXPECT_GT(chunks.size(), 1u);
    std::string joined;
    for (auto& chunk : chunks)
        joined += chunk;
    EXPECT_TRUE(nlohmann::json::parse(joined).contains("apiVersion"));

    // Stopping after the head: the reply comes without its body and without failure.
    auto head_only = get("/api/v1/meta");
    uint16_t seen_status = 0;
    // Returning false ends the transfer here; because the caller asked for it, it does not count
    // as a failure.
    head_only.on_head = [&](http::Response const& head) {
        seen_status = head.status;
        return false;
    };
    auto stopped = send(head_only);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(seen_status, 200);
    EXPECT_EQ(stopped->status, 200);
    EXPECT_FALSE(stopped->body_failure);
}

TEST_F(HttpClient, SendsBodiesFromMemoryAFileRangeAndAReader)
{
    std::string text = "{\"a\":1}";
    // The process id keeps runs of this binary at the same time from sharing a file.
    auto file = std::filesystem::temp_directory_path() / ("qj-http-body-" + std::to_string(getpid()));
    std::string content(300'000, 'x');
    // The repeating alphabet makes a wrong offset show in the hash: 1000 % 26 is 12, so the range
    // from 1000 starts with "m", not "a".
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + i % 26);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the upload reads it.
    std::ofstream(file, std::ios::binary) << content;

    // Uploads one body and answers the last progress report. The reply's status is not checked;
    // what counts is the entry in the service's log. Since send waits for the end, the callback's
    // references to the two locals stay valid.
    auto put = [&](http::Body body) {
        auto request = get("/api/v1/nowhere");
        request.method = "PUT";
        request.headers.push_back({"Content-Type", "application/octet-stream"});
        request.body = std::move(body);
        uint64_t last_sent = 0, last_total = 0;
        request.on_upload_progress = [&](uint64_t sent, uint64_t total) {
            last_sent = sent;
            last_total = total;
        };
        auto reply = send(std::move(request));
        EXPECT_TRUE(reply);
        return std::pair(last_sent, last_total);
    };

    put(text);
    auto [range_sent, range_total] = put(http::FileRange {file, 1000, 200'000});
    // The total is the length of the range, not the 300,000 bytes of the file.
    EXPECT_EQ(range_sent, 200'000u);
    EXPECT_EQ(range_total, 200'000u);
    size_t offset = 0;
    put(http::BodyReader {[&](std::span<uint8_t> into) -> Expected<size_t, std::string> {
                              // Hands out at most 7,000 bytes a call, less than the whole body, so
                              // the client must ask repeatedly. Given that much room, 42 full
                              // calls and one of 6,000 make 300,000; the next returns 0, which
                              // ends the body.
                              size_t take = std::min<size_t>({into.size(), 7'000, content.size() - offset});
                              std::memcpy(into.data(), content.data() + offset, take);
                              offset += take;
                              return take;
                          },
                          std::nullopt});
    std::filesystem::remove(file);

    auto entries = service->requests_to("/api/v1/nowhere");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]["bodySha256"], sha256_hex(text));
    EXPECT_EQ(entries[1]["bodySha256"], sha256_hex(std::string_view(content).substr(1000, 200'000)));
    EXPECT_EQ(entries[1]["headers"]["content-length"], "200000");
    EXPECT_EQ(entries[2]["bodySha256"], sha256_hex(content));
    // The reader was given no length, so no content-length can be announced and the body travels
    // in chunks.
    EXPECT_EQ(entries[2]["headers"]["transfer-encoding"], "chunked");
    // An Expect header asks the server for a go-ahead before the body is sent; none of the three
    // kinds of body may carry one.
    for (auto& entry : entries)
        EXPECT_FALSE(entry["headers"].contains("expect")) << entry;
}

TEST_F(HttpClient, AFileShorterThanItsRangeFailsTheRequest)
{
    auto file = std::filesystem::temp_directory_path() / ("qj-http-short-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << "short";
    auto request = get("/api/v1/nowhere");
    request.method = "PUT";
    request.body = http::FileRange {file, 0, 1000};
    auto reply = send(std::move(request));
    // Removed before the checks, because a failing ASSERT leaves the function at once.
    std::filesystem::remove(file);
    ASSERT_FALSE(reply);
    // The file holds 5 of the 1000 bytes asked for. The fault lies in the request's own body, so
    // it is kind Body although there is no reply.
    EXPECT_EQ(reply.error().kind, http::FailureKind::Body);
}

TEST_F(HttpClient, ACancelledRequestEndsAtOnce)
{
    service->fault({{"path", "/api/v1/meta"}, {"hang", true}});
    auto cancellation = std::make_shared<http::Cancellation>();
    auto request = get("/api/v1/meta");
    // Long enough that the cancellation, not the time limit, ends the request.
    request.timeout = 60s;
    request.cancellation = cancellation;
    std::promise<Expected<http::Response, http::Failure>> done;
    auto result = done.get_future();
    // Spawned rather than sent through the fixture, whose send would block this thread until the
    // end and leave nobody to cancel.
    asio::co_spawn(
        app.runtime().context(),
        [&]() -> asio::awaitable<void> { done.set_value(co_await http_client(app).send(request)); },
        asio::detached);
    // Cancelling only after the service has logged the request makes sure it is in flight.
    ASSERT_TRUE(eventually([&] { return !service->requests_to("/api/v1/meta").empty(); }));
    cancellation->cancel();
    auto reply = result.get();
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, http::FailureKind::Cancelled);
}

// Requests travel together: 64 of them are all at the service at once.
TEST_F(HttpClient, SixtyFourRequestsAreInFlightTogether)
{
    service->fault({{"path", "/api/v1/meta"}, {"hang", true}, {"times", 0}});
    constexpr int count = 64;
    // Atomic because the coroutines raise it on the runtime while this thread reads it.
    std::atomic<int> finished = 0;
    for (int i = 0; i < count; ++i) {
        asio::co_spawn(
            app.runtime().context(),
            [&]() -> asio::awaitable<void> {
                http::Request request;
                request.url = service->url() + "/api/v1/meta";
                // Longer than the 20 s that eventually waits, so no request times out while they
                // are being counted.
                request.timeout = 60s;
                (void)co_await http_client(app).send(std::move(request));
                // Counts every ended request, failed ones too, as the reset below cuts the replies
                // off.
                ++finished;
            },
            asio::detached);
    }
    EXPECT_TRUE(eventually([&] { return service->requests_to("/api/v1/meta").size() == count; }));
    // With 64 logged at the service and none finished, all must be open at the same time.
    EXPECT_EQ(finished.load(), 0);
    service->reset();   // drops the hanging replies
    // Also keeps the test's locals alive until the coroutines, which refer to them, are through.
    EXPECT_TRUE(eventually([&] { return finished.load() == count; }));
}

TEST_F(HttpClient, ARequestThatOutlivesItsRuntimeEndsQuietly)
{
    service->fault({{"path", "/api/v1/meta"}, {"hang", true}});
    {
        // A second application, so that the fixture's own is still there to send the closing
        // request.
        ScriptedApplication short_lived;
        asio::co_spawn(
            short_lived.runtime().context(),
            [&]() -> asio::awaitable<void> {
                http::Request request;
                request.url = service->url() + "/api/v1/meta";
                (void)co_await http_client(short_lived).send(std::move(request));
            },
            asio::detached);
        // The request has to be waiting at the service before the scope ends, or the runtime would
        // go away with nothing in flight.
        ASSERT_TRUE(eventually([&] { return !service->requests_to("/api/v1/meta").empty(); }));
    }   // the runtime is gone while the request still waits
    service->reset();   // the hanging request ends now
    auto reply = send(get("/api/v1/meta"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
}

TEST(HttpTrust, TrustsTheTestRootOnlyWhenTheBuildAddsIt)
{
    QJ_REQUIRE_SERVICE(service, "--https");
    ASSERT_FALSE(service->ca_path().empty());
    ScriptedApplication app;
    http::Request request;
    request.url = service->url() + "/api/v1/meta";
    request.timeout = 5s;

    auto refused = run_task(app, http_client(app).send(request));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, http::FailureKind::Send);

    std::ifstream ca(service->ca_path());
    // The same application and request are used again, so the added root is the only difference
    // between the two sends.
    app.fake.mutable_config().extra_root_ca_pem.assign(std::istreambuf_iterator<char>(ca), {});
    auto trusted = run_task(app, http_client(app).send(request));
#ifdef QJ_TEST_HOOKS
    ASSERT_TRUE(trusted);
    EXPECT_EQ(trusted->status, 200);
#else
    EXPECT_FALSE(trusted) << "a release build trusts the built-in roots alone";
#endif
}

// Runs in a private mount namespace where the test root is the system's
// certificate folder and bundle: curl's own defaults trust it, our client must not.
TEST(HttpTrust, SystemStoreChild)
{
    // Serves as both switch and address: the parent test sets it for the child, and an ordinary
    // run skips.
    char const* service_url = std::getenv("QJ_TRUST_CHILD_URL");
    if (!service_url)
        GTEST_SKIP() << "runs only inside HttpTrust.IgnoresARootThatOnlyTheSystemStoreHolds";
    std::string url = std::string(service_url) + "/api/v1/meta";
    auto defaults = plain_request("GET", url);
    // Proves that the changed store is in effect; without this, the refusal below would say
    // nothing about it.
    ASSERT_EQ(defaults.status, 200) << "curl's defaults trust the system store";
    ScriptedApplication app;
    http::Request request;
    request.url = url;
    request.timeout = 5s;
    auto ours = run_task(app, http_client(app).send(request));
    ASSERT_FALSE(ours);
    EXPECT_EQ(ours.error().kind, http::FailureKind::Send);
}

TEST(HttpTrust, IgnoresARootThatOnlyTheSystemStoreHolds)
{
    QJ_REQUIRE_SERVICE(service, "--https");
    // Tries the namespace out first, as not every user or container may create one.
    if (std::system("unshare --mount true > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs a private mount namespace (unshare --mount) to change the system store";
    auto folder = std::filesystem::temp_directory_path() / ("qj-system-store-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The certificate is stored twice, as the bundle file and as a single file for lookup by
    // folder.
    std::filesystem::copy_file(service->ca_path(), folder / "ca-certificates.crt",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(service->ca_path(), folder / "test-root.pem",
                               std::filesystem::copy_options::overwrite_existing);
    // Adds the links named by subject hash through which OpenSSL finds a certificate in a folder.
    std::system(("openssl rehash '" + folder.string() + "' > /dev/null 2>&1").c_str());
    // Resolved here because inside the shell command /proc/self/exe would name another program.
    auto self = std::filesystem::read_symlink("/proc/self/exe");
    // Private propagation keeps the bind mount inside the child's namespace, so the machine's own
    // store is untouched. The exec puts the test binary in the shell's place, which makes its exit
    // status the command's.
    std::string command = "QJ_TRUST_CHILD_URL='" + service->url() + "' unshare --mount --propagation private sh -c \"mount --bind '" +
                          folder.string() + "' /etc/ssl/certs && exec '" + self.string() +
                          "' --gtest_filter=HttpTrust.SystemStoreChild\" > '" + folder.string() + "/child.log' 2>&1";
    int status = std::system(command.c_str());
    // The log lies in the folder removed below, so it is read first.
    std::ifstream log(folder / "child.log");
    std::string output((std::istreambuf_iterator<char>(log)), {});
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // The exit status alone is not enough: a skipped test also exits with 0, but is not counted as
    // passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}
}
