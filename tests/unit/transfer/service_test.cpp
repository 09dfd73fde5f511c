// The transfers against the stand-in web service over real HTTP: the real
// HTTP client, the session's token, and the service's fault scripting.

#include "app/router.hpp"
#include "server/support.hpp"
#include "transfer/commands.hpp"
#include "transfer/multipart.hpp"
#include "transfer/relay.hpp"
#include "transfer/save_file.hpp"
#include "transfer/session_client.hpp"
#include "transfer/upload.hpp"
#include "transfer_support.hpp"

#include "drive/fingerprint.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace qj {
namespace {

using nlohmann::json;
using testing::ScriptedApplication;
using testing::StandInService;
using testing::TransferFolder;

constexpr uint64_t MiB = 1024 * 1024;
constexpr char const* matter = "mat_harrow_calder";
// The star takes the place of the upload id, which the service hands out only after the rules have
// been set.
std::string const uploads_glob = std::string("/api/v1/matters/") + matter + "/uploads/*";

// Takes the strings by value so that the coroutine owns them while it waits for the session lock.
// The expiry is counted on the application's own clock and lies an hour ahead, well past the
// length of a test.
asio::awaitable<void> start_session(ScriptedApplication* application, std::string origin, std::string token)
{
    auto session = co_await application->auth().lock();
    session->server_origin = std::move(origin);
    session->access = AccessToken {std::move(token), application->clock().now() + std::chrono::hours(1)};
}

// Waits and limits short enough for a test, long enough for loopback.
TransferTiming quick_timing()
{
    TransferTiming timing;
    // All waits are equal here, so these tests say nothing about how the waits grow;
    // GivesUpAtTheSixthFailureInARow in upload_test.cpp checks that.
    timing.retry_waits.fill(std::chrono::milliseconds(5));
    // A request that hangs ends only when this limit runs out, so each hang fault adds about two
    // seconds to its test.
    timing.chunk_limit = std::chrono::seconds(2);
    return timing;
}

// Member order counts: client is built from application, so it is declared after it and destroyed
// before it.
class TransfersOverHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = StandInService::shared();
        if (!service)
            GTEST_SKIP() << "the stand-in web service needs node and `npm ci` in tests/service";
        // One service is shared by the tests, so whatever an earlier one left must go first.
        // service_upload() expects a single upload, and chunk_requests() reads the whole log.
        service->reset();
        auto tokens = service->sign_in();
        // The session must hold the service's address and token before client sends its first
        // request.
        testing::run_task(application, start_session(&application, service->url(), tokens["accessToken"]));
        application.asset_scope().allow_directory(folder.path());
    }

    // The bytes depend only on the size, so two files of equal size have the same fingerprint even
    // under different names, and the service would take the second for a duplicate.
    std::string make_file(std::string const& name, uint64_t size)
    {
        auto path = folder.file(name);
        content = testing::patterned_bytes(size);
        testing::write_file(path, content);
        return path;
    }

    // Returns when the upload has ended. The sink takes the lock in case it is called on another
    // thread; tests read stages without it, but only after this has returned.
    Result<json> upload(std::string file, TransferTiming timing = quick_timing())
    {
        auto sink = [this](UploadProgress const& progress) {
            std::lock_guard lock(m_mutex);
            stages.push_back(progress.stage + " " + std::to_string(progress.sent));
        };
        return testing::run_task(application, upload_file(application.runtime(), application.asset_scope(), client,
                                                           timing, UploadJob {"u1", matter, std::move(file), {{"custodian", "Dana Okafor"}, {"source", nullptr}}},
                                                           sink));
    }

    // The bytes the service holds for the only upload it knows.
    json service_upload()
    {
        auto uploads = service->control("GET", "/__control/uploads");
        // Takes the list either bare or wrapped in an object under "uploads".
        auto list = uploads.is_array() ? uploads : uploads["uploads"];
        EXPECT_EQ(list.size(), 1u) << uploads.dump();
        // The check above does not stop the test, so an empty list gives a null value here and the
        // first element is not touched.
        return list.empty() ? json() : list[0];
    }

    std::vector<json> chunk_requests()
    {
        std::vector<json> chunks;
        // In an upload only the chunks are sent with PUT, so the method is enough to tell them
        // apart; the log's order is kept.
        for (auto const& entry : service->log())
            if (entry["method"] == "PUT")
                chunks.push_back(entry);
        return chunks;
    }

    StandInService* service = nullptr;
    ScriptedApplication application;
    TransferFolder folder;
    SessionTransferClient client {application};
    std::string content;
    std::vector<std::string> stages;

private:
    std::mutex m_mutex;
};

TEST_F(TransfersOverHttp, UploadsAFileTheServiceFindsWhole)
{
    // 9 MiB and 17 bytes are 9437201 bytes: two chunks of 4 MiB, then one of 1 MiB and 17 bytes.
    // The odd tail shows that the last chunk is cut to what is left.
    auto file = make_file("Bearing inspection.pdf", 9 * MiB + 17);
    auto result = upload(file);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_TRUE((*result)["code"].is_string()) << result->dump();
    EXPECT_EQ((*result)["title"], "Bearing inspection");
    // A "sending" event gives the offset at which its chunk starts, so the full size first appears
    // with "finishing".
    EXPECT_EQ(stages, (std::vector<std::string> {"hashing 0", "sending 0", "sending 4194304", "sending 8388608",
                                                 "finishing 9437201", "done 9437201"}));
    auto chunks = chunk_requests();
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2]["bodyLength"], MiB + 17);
}

TEST_F(TransfersOverHttp, ADuplicateIsAnsweredWithTheExistingItem)
{
    auto file = make_file("a.pdf", 100'000);
    auto first = upload(file);
    ASSERT_TRUE(first) << first.error().message;
    // Cleared so that the check below sees only the second upload's stages.
    stages.clear();
    auto second = upload(file);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(*second, (json {{"code", (*first)["code"]}, {"duplicateOf", (*first)["id"]}}));
    // The file is still hashed, since the fingerprint is what the service recognises, but no
    // "sending" follows.
    EXPECT_EQ(stages, (std::vector<std::string> {"hashing 0", "done 100000"}));
}

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores.
struct FaultCase {
    char const* name;
    json rule;   // on the chunk requests
};

class ChunkFaults : public TransfersOverHttp, public ::testing::WithParamInterface<FaultCase> {
};

TEST_P(ChunkFaults, TheUploadStillArrivesWholeAndOnce)
{
    // A copy, because the parameter is const and the method and path are added here. The table
    // then lists only what sets one fault apart from another.
    auto rule = GetParam().rule;
    rule["method"] = "PUT";
    rule["path"] = uploads_glob;
    service->fault(rule);
    auto file = make_file("a.bin", 9 * MiB);

    auto result = upload(file);

    ASSERT_TRUE(result) << result.error().message;
    auto log = service->log();
    // Without this check a rule that matched nothing would let the test pass as a plain upload.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](json const& entry) { return entry.contains("fault") && !entry["fault"].is_null(); }))
        << "the fault was met";
    auto held = service_upload();
    EXPECT_EQ(held["received"], 9 * MiB);
    uint64_t sent = 0;
    for (auto const& chunk : chunk_requests())
        sent += chunk["bodyLength"].get<uint64_t>();
    // The bound is 17 MiB. The 503 case can reach it exactly: the second chunk is refused twice
    // and sent three times, so 4 + 12 + 1 MiB go out for a 9 MiB file.
    EXPECT_LE(sent, 9 * MiB + 2 * 4 * MiB) << "at most the chunk in flight is sent again";
}

// The file makes three chunks, so skipping 0, 1 or 2 matching requests puts the fault on the
// first, second or last one. With "afterHandling" the service has stored the chunk before the
// reply is lost, and the client must learn that those bytes need not go again.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChunkFaults,
    ::testing::Values(
        FaultCase {"lost_before_the_reply", {{"cutBeforeHeaders", true}, {"skip", 1}}},
        FaultCase {"kept_but_the_reply_lost", {{"cutBeforeHeaders", true}, {"afterHandling", true}, {"skip", 1}}},
        FaultCase {"kept_and_the_reply_cut", {{"cutAfterBytes", 5}, {"skip", 2}}},
        FaultCase {"first_chunk_lost", {{"cutBeforeHeaders", true}}},
        FaultCase {"last_chunk_kept_reply_lost", {{"cutBeforeHeaders", true}, {"afterHandling", true}, {"skip", 2}}},
        FaultCase {"service_unavailable", {{"status", 503}, {"skip", 1}, {"times", 2}}},
        FaultCase {"too_many_requests", {{"status", 429}}},
        FaultCase {"hang_past_the_limit", {{"hang", true}, {"skip", 1}}},
        FaultCase {"hang_after_storing", {{"hang", true}, {"afterHandling", true}, {"skip", 1}}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(TransfersOverHttp, ResyncsWhenTheServiceHoldsMoreThanTheClientKnows)
{
    // The second chunk is stored but its reply lost, and the status check
    // fails too: the client sends that chunk again and the service's 409 tells
    // it where to go on.
    service->fault({{"method", "PUT"}, {"path", uploads_glob}, {"cutBeforeHeaders", true}, {"afterHandling", true}, {"skip", 1}});
    service->fault({{"method", "GET"}, {"path", uploads_glob}, {"status", 500}});
    auto file = make_file("a.bin", 9 * MiB);
    auto result = upload(file);
    ASSERT_TRUE(result) << result.error().message;
    auto chunks = chunk_requests();
    // The chunks are: offset 0 stored, 4194304 stored but unanswered, 4194304 again and refused
    // with 409, then 8388608. The refused repeat is therefore at index 2.
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks[2]["status"], 409);
    EXPECT_EQ(service_upload()["received"], 9 * MiB);
}

TEST_F(TransfersOverHttp, GivesUpAfterSixBrokenChunksInARow)
{
    // Zero "times" sets no end to the rule, so every chunk request breaks.
    service->fault({{"method", "PUT"}, {"path", uploads_glob}, {"cutBeforeHeaders", true}, {"times", 0}});
    auto file = make_file("a.bin", MiB);
    auto result = upload(file);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), app_error("network", "The connection kept dropping. The upload will resume when you retry."));
    // The failure count alone ends the upload. The short waits of quick_timing() change how long
    // that takes, not how many tries there are.
    EXPECT_EQ(chunk_requests().size(), 6u);
}

TEST_F(TransfersOverHttp, AnApiUploadSendsItsEventsToEveryWindow)
{
    auto file = make_file("memo.txt", 1000);
    // The responder moves into the invocation, so the test keeps the shared part to read the
    // answer from.
    auto shared = std::make_shared<testing::RecordingResponder::Shared>();
    Invocation invocation {"api_upload", {{"id", "q-7"}, {"matterId", matter}, {"file", file}, {"fields", {{"source", nullptr}}}},
                           "case-mat_harrow_calder", std::make_unique<testing::RecordingResponder>(shared)};
    ASSERT_TRUE(route_with_table(transfer_commands(), application, invocation));
    {
        std::unique_lock lock(shared->mutex);
        // The predicate covers an answer that came before the wait began as well as a wakeup
        // without one.
        ASSERT_TRUE(shared->changed.wait_for(lock, std::chrono::seconds(30), [&] { return !shared->answers.empty(); }));
        ASSERT_TRUE(shared->answers[0].ok) << shared->answers[0].json_text;
        EXPECT_TRUE(shared->answers[0].value()["id"].is_string());
    }
    // Runs what is queued for the UI thread, and must come before the emitted events are read.
    application.fake.fake_ui.drain();
    std::vector<std::string> seen;
    for (auto const& emitted : application.fake.fake_windows.emitted) {
        EXPECT_EQ(emitted.event, "upload");
        EXPECT_FALSE(emitted.target) << "to every window";
        EXPECT_EQ(emitted.payload["id"], "q-7");
        EXPECT_EQ(emitted.payload["total"], 1000);
        seen.push_back(emitted.payload["stage"].get<std::string>() + " " + emitted.payload["sent"].dump());
    }
    // 1000 bytes fit in one chunk, so there is a single "sending" at offset 0.
    EXPECT_EQ(seen, (std::vector<std::string> {"hashing 0", "sending 0", "finishing 1000", "done 1000"}));
}

TEST_F(TransfersOverHttp, AStreamIsRelayedToTheWindowThatAskedForIt)
{
    // Takes out the pauses between the service's events, which would only make the test slower.
    service->settings({{"streamDelayMs", 0}});
    auto shared = std::make_shared<testing::RecordingResponder::Shared>();
    Invocation invocation {"api_stream",
                           {{"id", "ask-3"}, {"path", std::string("/api/v1/matters/") + matter + "/assistant"},
                            {"body", {{"question", "Who inspected the bearings?"}}}},
                           "case-mat_harrow_calder", std::make_unique<testing::RecordingResponder>(shared)};
    ASSERT_TRUE(route_with_table(transfer_commands(), application, invocation));
    // The relay answers once the page has taken every batch: the UI thread runs meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // One long wait, as in the upload test above, would not do here, because the answer depends on
    // UI work that this same thread has to run. Each turn drains the queue without holding the
    // lock, then waits at most 10 ms.
    for (bool answered = false; !answered;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no answer";
        application.fake.fake_ui.drain();
        std::unique_lock lock(shared->mutex);
        answered = shared->changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return !shared->answers.empty(); });
    }
    EXPECT_TRUE(shared->answers[0].ok) << shared->answers[0].json_text;
    // The command itself answers null; the content has gone out as events.
    EXPECT_EQ(shared->answers[0].json_text, "null");
    // Picks up events that were queued after the loop's last drain.
    application.fake.fake_ui.drain();
    std::vector<std::string> names;
    std::vector<json> relayed;
    for (auto const& emitted : application.fake.fake_windows.emitted) {
        EXPECT_EQ(emitted.event, "stream-batch");
        EXPECT_EQ(emitted.target, "case-mat_harrow_calder");
        // One emission carries an array of events. They are put into one list because how they
        // fall into batches depends on timing, while their order does not.
        for (auto const& event : emitted.payload) {
            EXPECT_EQ(event["id"], "ask-3");
            names.push_back(event["event"]);
            relayed.push_back(event);
        }
    }
    // The stand-in's script: statuses and drafts as it thinks, then the answer and the end, in order.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names.front(), "status");
    EXPECT_NE(std::find(names.begin(), names.end(), "draft"), names.end());
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string> {"answer", "end"}));
    auto answer = relayed[names.size() - 2]["data"];
    EXPECT_TRUE(answer["segments"].is_array()) << answer.dump();
    auto logged = service->requests_to(std::string("/api/v1/matters/") + matter + "/assistant");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["headers"]["accept"], "text/event-stream");
}

TEST_F(TransfersOverHttp, AStreamCutMidwayEndsWithNetworkAfterWhatArrived)
{
    service->settings({{"streamDelayMs", 0}});
    // Sixty bytes let the first event through whole and cut the stream before the second is
    // complete, as the last check shows.
    service->fault({{"path", std::string("/api/v1/matters/") + matter + "/assistant"}, {"cutAfterBytes", 60}});
    testing::BatchRecorder recorder;
    auto result = testing::run_task(application, relay_event_stream(client, quick_timing(),
                                                                     std::string("/api/v1/matters/") + matter + "/assistant",
                                                                     {{"question", "Who inspected the bearings?"}}, "ask-4",
                                                                     recorder.sink()));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "network");
    std::vector<std::string> names;
    for (auto const& event : recorder.events())
        names.push_back(json::parse(event)["event"]);
    // An event that arrived whole before the cut is still delivered, and no "end" is made up for
    // the broken stream.
    EXPECT_EQ(names, std::vector<std::string> {"status"});
}

TEST_F(TransfersOverHttp, PostsAPleadingAsMultipart)
{
    // The quotes would end the quoted filename in the part's header early, so they are expected to
    // arrive as underscores.
    auto file = folder.file("Complaint \"Harrow\".txt");
    std::string pleading = "HARROW FREIGHT SYSTEMS, INC., Plaintiff,\nv.\nCALDER BRIGHTLINE COMPONENTS LLC, Defendant.\n"
                           "COMPLAINT\nCOUNT I - Breach of Contract\n";
    testing::write_file(file, pleading);
    auto result = testing::run_task(application, post_multipart(application.runtime(), application.asset_scope(), client,
                                                                 quick_timing(), application.random(),
                                                                 "/api/v1/firms/firm_ashdown/caption", file, "file"));
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_TRUE(result->is_object());
    auto logged = service->requests_to("/api/v1/firms/firm_ashdown/caption");
    ASSERT_EQ(logged.size(), 1u);
    auto part = logged[0]["notes"]["parts"][0];
    EXPECT_EQ(part["name"], "file");
    EXPECT_EQ(part["filename"], "Complaint _Harrow_.txt");
    EXPECT_EQ(part["contentType"], "text/plain");
    // The service logs a fingerprint of the part and not its bytes, so the comparison goes through
    // the same hash.
    Sha256 hash;
    hash.update(pleading);
    EXPECT_EQ(part["sha256"], hash.finish_hex());
}

TEST_F(TransfersOverHttp, SavesADownloadOnlyWhenItArrivedWhole)
{
    auto dest = folder.file("chronology.csv");
    std::string path = std::string("/api/v1/matters/") + matter + "/reports/chronology?format=csv";
    auto save = [&] {
        return testing::run_task(application, save_server_file(application.runtime(), application.asset_scope(), client, path, dest));
    };
    auto saved = save();
    ASSERT_TRUE(saved) << saved.error().message;
    auto whole = testing::read_file(dest);
    EXPECT_FALSE(whole.empty());

    // Known text replaces the good download, so a partial write of the next body would show.
    testing::write_file(dest, "kept");
    // The rule names the path without the query string and is expected to match the request that
    // has one.
    service->fault({{"path", std::string("/api/v1/matters/") + matter + "/reports/chronology"}, {"cutAfterBytes", 10}});
    auto cut = save();
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().code, "network");
    EXPECT_EQ(testing::read_file(dest), "kept");

    service->fault({{"path", std::string("/api/v1/matters/") + matter + "/reports/chronology"}, {"status", 404}});
    auto missing = save();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().status, 404);
    EXPECT_EQ(testing::read_file(dest), "kept");
}

}
}
