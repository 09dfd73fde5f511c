/*
 * Runs upload_file through whole uploads against a service kept in memory, and checks what is
 * sent, what ends up stored and what the caller is told. The engine's requests reach the scripted
 * client, whose answer function passes them to UploadService::handle. There a test's fault sees
 * each request first and may answer it, or may alter the stored bytes and let the service answer.
 * Progress events gather in the fixture and are compared as "stage sent" strings. The service, the
 * events and the recorded requests outlive a single upload(), so a test with several uploads
 * resets them or compares counts from before and after.
 */
#include "transfer/upload.hpp"

#include "drive/fingerprint.hpp"
#include "transfer_support.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace qj {
namespace {

using nlohmann::json;
using testing::FakeApplication;
using testing::no_reply;
using testing::reply;
using testing::reply_json;
using testing::ScriptedClient;
using testing::TransferFolder;

constexpr uint64_t MiB = 1024 * 1024;

std::string sha256_of(std::string const& bytes)
{
    Sha256 hash;
    hash.update(bytes);
    return hash.finish_hex();
}

// The service's side of one upload: it keeps the bytes it accepted and answers
// like the web service, unless a test's fault answers first.
struct UploadService {
    enum class Kind { Open, Chunk, Status, Complete, Other };

    std::string upload_id = "upl_1";
    uint64_t size = 0;
    std::string sha256;
    std::string stored;
    std::optional<json> opening_received;   // what the opening answers as "received" instead of the stored count
    // Answers a request in place of the service; nothing lets it through.
    std::function<std::optional<SendResult>(Kind, TransferRequest const&, UploadService&)> fault;
    // Counts chunk requests that a fault answers too, repeats included. It goes up before the
    // fault is asked, so inside a fault the first chunk request sees 1.
    int chunks_seen = 0;
    std::optional<json> result;   // the stored item, once completed

    // Goes by the method and the end of the path, so the matter id and its escaping play no part.
    static Kind kind_of(TransferRequest const& request)
    {
        if (request.method == "POST" && request.path.ends_with("/uploads"))
            return Kind::Open;
        if (request.method == "PUT")
            return Kind::Chunk;
        if (request.method == "GET")
            return Kind::Status;
        if (request.method == "POST" && request.path.ends_with("/complete"))
            return Kind::Complete;
        return Kind::Other;
    }

    json status() const
    {
        // "received" is the number of stored bytes, which is also the offset of the next chunk.
        // "result" stays null until the upload completes, and that is how a client tells an open
        // upload from a finished one.
        return {{"uploadId", upload_id}, {"received", stored.size()}, {"size", size}, {"result", result.value_or(nullptr)}};
    }

    SendResult handle(TransferRequest const& request)
    {
        auto kind = kind_of(request);
        if (kind == Kind::Chunk)
            ++chunks_seen;
        if (fault)
            if (auto answer = fault(kind, request, *this))
                return *answer;
        switch (kind) {
        case Kind::Open: {
            auto body = json::parse(*request.body);
            // The announced size and fingerprint are kept for the check at completion. The stored
            // bytes are left alone, so a test can fill them beforehand to stand for an earlier,
            // interrupted upload.
            size = body["size"].get<uint64_t>();
            sha256 = body["sha256"].get<std::string>();
            auto answer = status();
            if (opening_received)
                answer["received"] = *opening_received;
            return reply_json(201, answer);
        }
        case Kind::Chunk: {
            // 8 is the length of "?offset=".
            uint64_t offset = std::stoull(request.path.substr(request.path.find("?offset=") + 8));
            // A chunk must start exactly where the stored bytes end. With 8388608 bytes stored, a
            // chunk at 4194304 gets a 409 whose "current" says 8388608, and the client can go on
            // from there.
            if (offset != stored.size())
                return reply_json(409, {{"error", {{"code", "conflict"}, {"message", "Send from there."}}}, {"current", status()}});
            stored += *request.body;
            return reply_json(200, status());
        }
        case Kind::Status:
            return reply_json(200, status());
        case Kind::Complete:
            // Completes once, as a service need promise no more.
            if (result)
                return reply_json(409, {{"error", {{"code", "conflict"}, {"message", "Already complete."}}}, {"current", status()}});
            // The fingerprint is taken over what was really stored, so bytes that were lost,
            // doubled or put in the wrong place fail here even when the size is right.
            if (stored.size() < size || sha256_of(stored) != sha256)
                return reply_json(422, {{"error", {{"code", "fingerprint_mismatch"}, {"message", "No match."}}}});
            result = json {{"id", "ev_9"}, {"code", "EV-0009"}, {"title", "scan"}};
            return reply_json(201, *result);
        case Kind::Other:
            break;
        }
        return reply(404);
    }
};

// A fault for the nth chunk request (counting from 0) only.
template<typename Answer>
auto on_chunk(int index, Answer answer)
{
    // The index counts chunk requests, not places in the file, so a repeated chunk moves it on.
    // The given answer may also return nothing: it then only changes the service, which goes on to
    // answer the request itself.
    return [index, answer](UploadService::Kind kind, TransferRequest const& request,
                           UploadService& service) -> std::optional<SendResult> {
        if (kind != UploadService::Kind::Chunk || service.chunks_seen - 1 != index)
            return std::nullopt;
        return answer(request, service);
    };
}

class UploadEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        application.asset_scope().allow_directory(folder.path());
        // Looks up service at the time of each request, so a new UploadService assigned to the
        // member is used from then on.
        client.answer = [this](TransferRequest const& request) { return service.handle(request); };
    }

    // Keeps the bytes in content, which trail() needs to check the total of each event. After a
    // second call, content belongs to the newer file.
    std::string make_file(std::string const& name, uint64_t size)
    {
        auto path = folder.file(name);
        content = testing::patterned_bytes(size);
        testing::write_file(path, content);
        return path;
    }

    Result<json> upload(std::string file, json fields = json::object(), std::string matter = "m1")
    {
        auto sink = [this](UploadProgress const& progress) {
            std::lock_guard lock(m_mutex);
            events.push_back(progress);
        };
        return testing::run_to_end(application.runtime(),
                                   upload_file(application.runtime(), application.asset_scope(), client, timing,
                                               UploadJob {"u1", matter, std::move(file), std::move(fields)}, sink));
    }

    // "stage sent" for every event, after checking what every event shares.
    std::vector<std::string> trail()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> steps;
        for (auto const& event : events) {
            EXPECT_EQ(event.id, "u1");
            // Compares with the latest make_file(), so events left from a file of another size
            // would fail here.
            EXPECT_EQ(event.total, content.size());
            steps.push_back(event.stage + " " + std::to_string(event.sent));
        }
        return steps;
    }

    std::vector<TransferRequest> requests_of(UploadService::Kind kind)
    {
        std::vector<TransferRequest> found;
        // Looks through the requests of all uploads the test has run so far.
        for (auto const& request : client.requests())
            if (UploadService::kind_of(request) == kind)
                found.push_back(request);
        return found;
    }

    FakeApplication application;
    TransferFolder folder;
    ScriptedClient client;
    UploadService service;
    // Keeps its default waits. They cost no time, since ScriptedClient only records them.
    TransferTiming timing;
    std::string content;
    std::vector<UploadProgress> events;

private:
    std::mutex m_mutex;
};

TEST_F(UploadEngine, SendsFourMebibyteChunksAtTheConfirmedOffsetsAndCompletes)
{
    // 9 MiB make chunks of 4, 4 and 1 MiB. The upper-case extension must still give the PDF type
    // in the opening.
    auto file = make_file("Scan 1.PDF", 9 * MiB);
    // The matter id has a space, a slash and a letter outside ASCII. In the path they become "+",
    // "%2F" and the escaped UTF-8 bytes "%C3%A9", so the slash does not split the path.
    auto result = upload(file, {{"custodian", "Dana Okafor"}, {"source", nullptr}, {"capture", {{"device", nullptr}}}},
                         "m 1/\xC3\xA9");

    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(*result, (json {{"id", "ev_9"}, {"code", "EV-0009"}, {"title", "scan"}}));
    EXPECT_EQ(service.stored, content);

    auto requests = client.requests();
    // One opening, three chunks and one completion; the status is not asked for while nothing
    // fails.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].path, "/api/v1/matters/m+1%2F%C3%A9/uploads");
    // Compared as text, which works because the JSON library keeps an object's keys sorted.
    EXPECT_EQ(*requests[0].body, "{\"filename\":\"Scan 1.PDF\",\"mimeType\":\"application/pdf\",\"sha256\":\"" +
                                     sha256_of(content) + "\",\"size\":9437184}");
    EXPECT_EQ(testing::header_value(requests[0], "Content-Type"), "application/json");
    std::vector<std::pair<std::string, size_t>> chunks;
    for (size_t index = 1; index <= 3; ++index) {
        EXPECT_EQ(requests[index].method, "PUT");
        EXPECT_EQ(testing::header_value(requests[index], "Content-Type"), "application/octet-stream");
        // A chunk carries its own time limit, taken from timing.
        EXPECT_EQ(requests[index].time_limit, timing.chunk_limit);
        chunks.emplace_back(requests[index].path, requests[index].body->size());
    }
    std::string base = "/api/v1/matters/m+1%2F%C3%A9/uploads/upl_1";
    EXPECT_EQ(chunks, (std::vector<std::pair<std::string, size_t>> {
                          {base + "?offset=0", 4 * MiB}, {base + "?offset=4194304", 4 * MiB}, {base + "?offset=8388608", MiB}}));
    EXPECT_EQ(requests[4].path, base + "/complete");
    // Only top-level nulls go; a nested object is sent as it is.
    EXPECT_EQ(*requests[4].body, "{\"capture\":{\"device\":null},\"custodian\":\"Dana Okafor\"}");

    EXPECT_EQ(trail(), (std::vector<std::string> {"hashing 0", "sending 0", "sending 4194304", "sending 8388608",
                                                  "finishing 9437184", "done 9437184"}));
    EXPECT_TRUE(client.waits().empty());
}

TEST_F(UploadEngine, ResumesFromWhatTheServiceAlreadyHolds)
{
    auto file = make_file("a.bin", 10 * MiB);
    // The service already has 8 of the 10 MiB, so a single chunk of 2 MiB remains, starting at
    // 8388608.
    service.stored = content.substr(0, 8 * MiB);
    ASSERT_TRUE(upload(file));
    EXPECT_EQ(trail(), (std::vector<std::string> {"hashing 0", "sending 8388608", "finishing 10485760", "done 10485760"}));
    EXPECT_EQ(service.stored, content);
}

TEST_F(UploadEngine, SendsNoChunkWhenTheServiceHoldsEveryByte)
{
    auto file = make_file("a.bin", 5 * MiB);
    // All 5 MiB are there already, but the upload has not been completed, so the completing
    // request is still due.
    service.stored = content;
    ASSERT_TRUE(upload(file));
    EXPECT_EQ(trail(), (std::vector<std::string> {"hashing 0", "finishing 5242880", "done 5242880"}));
    EXPECT_TRUE(requests_of(UploadService::Kind::Chunk).empty());
}

TEST_F(UploadEngine, AnEmptyFileGoesStraightToFinishing)
{
    // With a size of 0 and 0 bytes received nothing is left to send, and no empty chunk may go
    // out.
    auto file = make_file("empty.txt", 0);
    ASSERT_TRUE(upload(file));
    EXPECT_EQ(trail(), (std::vector<std::string> {"hashing 0", "finishing 0", "done 0"}));
}

class UnusableReceived : public UploadEngine, public ::testing::WithParamInterface<json> {
};

TEST_P(UnusableReceived, StartsFromTheBeginning)
{
    auto file = make_file("a.bin", 2 * MiB);
    // The service really holds nothing, so it would refuse a chunk at any offset but 0 with a 409.
    service.opening_received = GetParam();
    ASSERT_TRUE(upload(file));
    auto chunks = requests_of(UploadService::Kind::Chunk);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_TRUE(chunks[0].path.ends_with("?offset=0"));
}

// A negative number, a fraction, a string, null and an object are no offsets. "1e3" is a whole
// number but is parsed as a floating one, and 18446744073709551616 is 2^64, one more than 64
// unsigned bits can hold.
INSTANTIATE_TEST_SUITE_P(Values, UnusableReceived,
                         ::testing::Values(json(-1), json(1.5), json("1024"), json::parse("1e3"), json(nullptr),
                                           json::parse("18446744073709551616"), json::object()));

struct CutCase {
    int chunk;         // which chunk request breaks off
    uint64_t kept;     // bytes of it the service keeps
};

class CutChunk : public UploadEngine, public ::testing::WithParamInterface<CutCase> {
};

TEST_P(CutChunk, ResumesFromWhereTheServiceStandsAfterOneWait)
{
    auto [chunk, kept] = GetParam();
    auto file = make_file("a.bin", 9 * MiB);
    service.fault = on_chunk(chunk, [kept](TransferRequest const& request, UploadService& service) {
        // The service keeps the first bytes of the chunk and the reply is lost, so the engine can
        // learn how many arrived only by asking.
        service.stored += request.body->substr(0, kept);
        return no_reply();
    });

    auto result = upload(file);

    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(service.stored, content) << "nothing lost, nothing twice";
    EXPECT_EQ(client.waits(), (std::vector<std::chrono::milliseconds> {std::chrono::seconds(2)}));
    // The offset of the chunk that broke off. For chunk 1 with 1000 bytes kept the trail must read
    // "waiting 4194304" and then "sending 4195304".
    uint64_t failed_at = static_cast<uint64_t>(chunk) * 4 * MiB;
    auto steps = trail();
    auto waiting = std::find(steps.begin(), steps.end(), "waiting " + std::to_string(failed_at));
    ASSERT_NE(waiting, steps.end());
    // A trail that ended with the waiting step would leave nothing to read in the next check.
    ASSERT_NE(waiting + 1, steps.end());
    EXPECT_EQ(*(waiting + 1), "sending " + std::to_string(failed_at + kept));
    EXPECT_EQ(requests_of(UploadService::Kind::Status).size(), 1u);
    // Progress never goes back while the service keeps what it took.
    for (size_t index = 1; index < events.size(); ++index)
        EXPECT_GE(events[index].sent, events[index - 1].sent);
}

// The kept counts cover none, one, some, all but one and all of a chunk. The last chunk is not
// listed as kept whole, because nothing would then be left to send and no "sending" would follow
// the wait.
INSTANTIATE_TEST_SUITE_P(Offsets, CutChunk,
                         ::testing::Values(CutCase {0, 0}, CutCase {0, 1}, CutCase {1, 0}, CutCase {1, 1000},
                                           CutCase {1, 4 * MiB - 1}, CutCase {1, 4 * MiB}, CutCase {2, 0},
                                           CutCase {2, MiB - 1}));

TEST_F(UploadEngine, A409ResyncsAtOnceWithoutWaiting)
{
    auto file = make_file("a.bin", 9 * MiB);
    // The service lost the first chunk and says so on the second.
    service.fault = on_chunk(1, [](TransferRequest const&, UploadService& service) -> std::optional<SendResult> {
        // With the store emptied the service meets a chunk at 4194304 while it holds 0 bytes. It
        // refuses the chunk with its ordinary 409, which reports 0.
        service.stored.clear();
        return std::nullopt;
    });
    ASSERT_TRUE(upload(file));
    EXPECT_EQ(service.stored, content);
    EXPECT_TRUE(client.waits().empty());
    // The offset goes back from 4194304 to 0: after a 409 the service's count holds, even when it
    // is lower than what was confirmed before.
    EXPECT_EQ(trail(), (std::vector<std::string> {"hashing 0", "sending 0", "sending 4194304", "sending 0",
                                                  "sending 4194304", "sending 8388608", "finishing 9437184",
                                                  "done 9437184"}));
}

TEST_F(UploadEngine, A409WithoutTheCurrentOffsetEndsOutOfStep)
{
    auto file = make_file("a.bin", 5 * MiB);
    service.fault = on_chunk(0, [](TransferRequest const&, UploadService&) {
        // An unusable offset in the opening's reply means starting from 0, but in a 409 it ends
        // the upload, since the service has just said that the engine's own offset is wrong.
        return reply_json(409, {{"error", {{"code", "conflict"}, {"message", "Busy."}}}, {"current", {{"received", -4}}}});
    });
    auto result = upload(file);
    ASSERT_FALSE(result);
    // The engine's own message takes the place of the service's "Busy."
    EXPECT_EQ(result.error(), app_error("conflict", "The upload got out of step. Retry it.", 409));
    EXPECT_TRUE(requests_of(UploadService::Kind::Complete).empty());
}

class RetriedStatus : public UploadEngine, public ::testing::WithParamInterface<uint16_t> {
};

TEST_P(RetriedStatus, IsRetriedLikeABrokenConnection)
{
    auto file = make_file("a.bin", 5 * MiB);
    // The page is not JSON, so the decision to retry must come from the status alone.
    service.fault = on_chunk(1, [](TransferRequest const&, UploadService&) { return reply(GetParam(), "<html>busy</html>"); });
    ASSERT_TRUE(upload(file));
    EXPECT_EQ(client.waits().size(), 1u);
    EXPECT_EQ(service.stored, content);
}

// Server errors and 429 are the usual passing troubles. 302 and 100 are neither a success nor a
// refusal, and they are retried as well.
INSTANTIATE_TEST_SUITE_P(Statuses, RetriedStatus, ::testing::Values(500, 502, 503, 429, 302, 100));

class RefusedStatus : public UploadEngine, public ::testing::WithParamInterface<uint16_t> {
};

TEST_P(RefusedStatus, EndsTheUploadWithTheServersError)
{
    auto file = make_file("a.bin", 5 * MiB);
    service.fault = on_chunk(0, [](TransferRequest const&, UploadService&) {
        return reply_json(GetParam(), {{"error", {{"code", "refused"}, {"message", "Not you."}}}});
    });
    auto result = upload(file);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), app_error("refused", "Not you.", GetParam()));
    EXPECT_TRUE(client.waits().empty());
    // Just the opening and the refused chunk: no second try and no status request.
    EXPECT_EQ(client.requests().size(), 2u);
}

// 409 and 429 are missing from this list of client errors because they have other outcomes: the
// first moves the offset, the second is retried.
INSTANTIATE_TEST_SUITE_P(Statuses, RefusedStatus, ::testing::Values(400, 401, 403, 404, 413, 422));

TEST_F(UploadEngine, GivesUpAtTheSixthFailureInARow)
{
    auto file = make_file("a.bin", 5 * MiB);
    service.fault = [](UploadService::Kind kind, TransferRequest const&, UploadService&) -> std::optional<SendResult> {
        // Status requests still get through and keep reporting 0 bytes, so each new try starts at
        // offset 0.
        if (kind == UploadService::Kind::Chunk)
            return no_reply();
        return std::nullopt;
    };
    auto result = upload(file);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              app_error("network", "The connection kept dropping. The upload will resume when you retry."));
    using std::chrono::seconds;
    // The wait doubles from 2 to 16 seconds and then stays there. Five waits lie between six
    // tries, 46 seconds in all.
    EXPECT_EQ(client.waits(), (std::vector<std::chrono::milliseconds> {seconds(2), seconds(4), seconds(8), seconds(16),
                                                                       seconds(16)}));
    EXPECT_EQ(requests_of(UploadService::Kind::Chunk).size(), 6u);
    // The status is asked after each wait, so the sixth failure, which has no wait after it, has
    // no status request either.
    EXPECT_EQ(requests_of(UploadService::Kind::Status).size(), 5u);
    auto steps = trail();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "waiting 0"), 5);
    EXPECT_EQ(steps.back(), "sending 0") << "no event for the failure that ends it";
}

TEST_F(UploadEngine, AnAcceptedChunkResetsTheFailureCountButA409DoesNot)
{
    auto file = make_file("a.bin", 9 * MiB);
    // Five failures, an accepted chunk, five more: the count starts again.
    int failures = 0;
    service.fault = [&failures](UploadService::Kind kind, TransferRequest const&, UploadService& service)
        -> std::optional<SendResult> {
        if (kind != UploadService::Kind::Chunk)
            return std::nullopt;
        // Requests 1 to 5 fail, 6 is accepted, 7 to 11 fail, and 12 and 13 carry the rest of the 9
        // MiB. If the accepted chunk did not reset the count, the upload would end at request 7.
        bool fail = (service.chunks_seen <= 5) || (service.chunks_seen >= 7 && service.chunks_seen <= 11);
        if (!fail)
            return std::nullopt;
        ++failures;
        return no_reply();
    };
    ASSERT_TRUE(upload(file));
    EXPECT_EQ(failures, 10);
    EXPECT_EQ(service.stored, content);

    // Three failures, a 409 that moves the offset, three more: that is six in a row.
    auto chunks_before = requests_of(UploadService::Kind::Chunk).size();
    events.clear();
    // Drops the stored bytes and the chunk count, and also the old fault, which would otherwise go
    // on deciding.
    service = UploadService {};
    client.answer = [this](TransferRequest const& request) { return service.handle(request); };
    service.fault = [](UploadService::Kind kind, TransferRequest const&, UploadService& service) -> std::optional<SendResult> {
        if (kind != UploadService::Kind::Chunk)
            return std::nullopt;
        if (service.chunks_seen == 4)
            return reply_json(409, {{"current", {{"received", 0}}}});
        return no_reply();
    };
    auto result = upload(file);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "network");
    // The 409 is neither a failure nor a reset: three failures, the 409 and three more make seven
    // requests. If it reset the count, six failures would have to follow it.
    EXPECT_EQ(requests_of(UploadService::Kind::Chunk).size() - chunks_before, 3u + 1u + 3u);
}

TEST_F(UploadEngine, AFailedStatusCheckSendsTheSameChunkAgain)
{
    auto file = make_file("a.bin", 5 * MiB);
    int status_checks = 0;
    service.fault = [&status_checks](UploadService::Kind kind, TransferRequest const&, UploadService& service)
        -> std::optional<SendResult> {
        // The fault answers in the service's place, so neither of these two chunks is stored and
        // offset 0 stays right.
        if (kind == UploadService::Kind::Chunk && service.chunks_seen <= 2)
            return no_reply();
        // The first status request gets a 503 and the second no reply at all. Neither ends the
        // upload or gives an offset, so the engine keeps the one it had.
        if (kind == UploadService::Kind::Status && ++status_checks == 1)
            return reply_json(503, {{"error", {{"code", "busy"}}}});
        if (kind == UploadService::Kind::Status)
            return no_reply();
        return std::nullopt;
    };
    ASSERT_TRUE(upload(file));
    EXPECT_EQ(status_checks, 2);
    auto chunks = requests_of(UploadService::Kind::Chunk);
    // Three tries at offset 0, the last of them accepted, and then the chunk at 4194304.
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].path, chunks[2].path);
}

TEST_F(UploadEngine, AnswersADuplicateAtTheOpening)
{
    struct Case {
        json duplicate_of;
        json answer;
    };
    for (auto const& [duplicate_of, answer] :
         {Case {{{"id", "ev_7"}, {"code", "EV-0007"}}, {{"code", "EV-0007"}, {"duplicateOf", "ev_7"}}},
          Case {nullptr, {{"code", nullptr}, {"duplicateOf", nullptr}}}}) {
        events.clear();
        auto file = make_file("a.bin", 3 * MiB);
        // Stands in for the whole service: any request gets this 409, so one sent after the
        // opening would add to the count checked at the end.
        client.answer = [&duplicate_of](TransferRequest const&) {
            return reply_json(409, {{"error", {{"code", "duplicate"}, {"message", "Already in."}}},
                                    {"duplicateOf", duplicate_of}});
        };
        auto result = upload(file);
        ASSERT_TRUE(result);
        // Compared as text, so a null "code" or "duplicateOf" must be present in the answer and
        // not left out. A duplicate is a success even when the service does not say of what.
        EXPECT_EQ(result->dump(), answer.dump());
        // "done" carries the full 3145728 bytes although no chunk was sent.
        EXPECT_EQ(trail(), (std::vector<std::string> {"hashing 0", "done 3145728"}));
    }
    EXPECT_EQ(client.requests().size(), 2u) << "one opening per call, nothing else";
}

TEST_F(UploadEngine, AnOtherRefusalOfTheOpeningIsAConflict)
{
    auto file = make_file("a.bin", MiB);
    // The same status as a duplicate, but another code in the body makes it an error with the
    // service's own words.
    client.answer = [](TransferRequest const&) {
        return reply_json(409, {{"error", {{"code", "matter_closed"}, {"message", "The matter is closed."}}}});
    };
    auto refused = upload(file);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), app_error("matter_closed", "The matter is closed.", 409));

    // Without a readable body the code falls back to "conflict" and the message to a fixed one.
    client.answer = [](TransferRequest const&) { return reply(409, "<html>conflict</html>"); };
    auto unreadable = upload(file);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error(), app_error("conflict", "The upload was refused.", 409));

    // Unlike a 500 on a chunk, one on the opening is not retried and comes back as the error.
    client.answer = [](TransferRequest const&) { return reply(500, "oops"); };
    auto failed = upload(file);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), app_error("http", "The server answered 500.", 500));
}

// The name becomes the end of the test's name, and the message is what tells the kinds of bad
// reply apart, since they share one code.
struct OpeningCase {
    char const* name;
    std::string body;
    std::string message;
    std::optional<std::string> content_type = "application/json";
};

class BadOpeningReply : public UploadEngine, public ::testing::WithParamInterface<OpeningCase> {
};

TEST_P(BadOpeningReply, EndsWithBadResponseBeforeAnyChunk)
{
    auto file = make_file("a.bin", MiB);
    // The status says the upload was created, so the body alone is what makes the reply unusable.
    client.answer = [](TransferRequest const&) { return reply(201, GetParam().body, GetParam().content_type); };
    auto result = upload(file);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "bad_response");
    EXPECT_EQ(result.error().message, GetParam().message);
    EXPECT_EQ(client.requests().size(), 1u);
}

// Three checks follow one another: the body must be JSON, "uploadId" must be a string, and the
// string must be a plain token. The id becomes part of later paths, where "../../evidence/ev_1"
// would lead to another resource and "u?x=1" would start the query too early.
INSTANTIATE_TEST_SUITE_P(
    Replies, BadOpeningReply,
    ::testing::Values(
        OpeningCase {"not_json", "<html>", "error decoding response body"},
        OpeningCase {"empty", "", "error decoding response body"},
        OpeningCase {"no_id", R"({"received":0})", "No upload id."},
        OpeningCase {"numeric_id", R"({"uploadId":7})", "No upload id."},
        OpeningCase {"id_with_slash", R"({"uploadId":"../../evidence/ev_1"})", "The server answered an upload id that can't be used."},
        OpeningCase {"id_with_query", R"({"uploadId":"u?x=1"})", "The server answered an upload id that can't be used."},
        OpeningCase {"dot_dot", R"({"uploadId":".."})", "The server answered an upload id that can't be used."},
        OpeningCase {"empty_id", R"({"uploadId":""})", "The server answered an upload id that can't be used."},
        OpeningCase {"page_labelled_json", "<html>sign in</html>", "error decoding response body"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(UploadId, PlainTokensOnly)
{
    EXPECT_TRUE(is_plain_upload_id("upl_1"));
    EXPECT_TRUE(is_plain_upload_id("A-z.0_9~"));
    // "." and ".." consist of permitted characters and are refused as whole values, because in a
    // path they mean a folder.
    for (char const* id : {"", ".", "..", "a/b", "a\\b", "a b", "a%2F", "a#", "\xC3\xA9"})
        EXPECT_FALSE(is_plain_upload_id(id)) << id;
}

TEST_F(UploadEngine, AServiceThatNeverAdvancesCannotKeepTheUploadGoing)
{
    auto file = make_file("a.bin", 9 * MiB);
    // Accepts every chunk but never holds more.
    service.fault = [](UploadService::Kind kind, TransferRequest const&, UploadService& service) -> std::optional<SendResult> {
        // The reply is a success that reports 0 bytes received, so the failure count does not
        // apply and something else must end the loop.
        if (kind == UploadService::Kind::Chunk)
            return reply_json(200, service.status());
        return std::nullopt;
    };
    auto stuck = upload(file);
    ASSERT_FALSE(stuck);
    EXPECT_EQ(stuck.error(), app_error("conflict", "The upload got out of step. Retry it.", 409));
    auto passes = requests_of(UploadService::Kind::Chunk).size();
    // 9 MiB need three chunks. Eight more and a last one make 12 requests, after which the upload
    // ends, though none of them failed.
    EXPECT_EQ(passes, 3u + 8u + 1u);

    // Back and forth between two offsets makes no headway either.
    service = UploadService {};
    client.answer = [this](TransferRequest const& request) { return service.handle(request); };
    service.fault = [](UploadService::Kind kind, TransferRequest const& request, UploadService&) -> std::optional<SendResult> {
        if (kind != UploadService::Kind::Chunk)
            return std::nullopt;
        // A chunk at 0 is answered with 4194304 and a chunk at 4194304 with 0. Every second reply
        // looks like progress, so comparing with the previous offset alone would not notice the
        // circle.
        bool at_start = request.path.ends_with("?offset=0");
        return reply_json(200, {{"received", at_start ? 4 * MiB : 0}});
    };
    auto swinging = upload(file);
    ASSERT_FALSE(swinging);
    EXPECT_EQ(swinging.error().code, "conflict");
}

TEST(UploadFields, OnlyTopLevelNullsAreRemoved)
{
    // Removing all members leaves an empty object, not null.
    EXPECT_EQ(without_null_members({{"custodian", nullptr}, {"source", nullptr}}), json::object());
    EXPECT_EQ(without_null_members({{"custodian", "A"}, {"source", nullptr}}), (json {{"custodian", "A"}}));
    // Values that are not objects pass unchanged, and a null inside an array stays, since taking
    // it out would shift the other elements.
    EXPECT_EQ(without_null_members(nullptr), json(nullptr));
    EXPECT_EQ(without_null_members(json::array({nullptr})), json::array({nullptr}));
    EXPECT_EQ(without_null_members({{"capture", {{"x", nullptr}}}}), (json {{"capture", {{"x", nullptr}}}}));
}

TEST_F(UploadEngine, SendsNullFieldsAsNull)
{
    auto file = make_file("a.bin", 10);
    ASSERT_TRUE(upload(file, nullptr));
    auto complete = requests_of(UploadService::Kind::Complete);
    ASSERT_EQ(complete.size(), 1u);
    // The completing request has a body even without fields: the JSON text null, and not an empty
    // body.
    EXPECT_EQ(*complete[0].body, "null");
}

TEST_F(UploadEngine, RefusesBeforeAnyEventOrRequest)
{
    auto sparse = folder.file("big.bin");
    testing::write_file(sparse, "");
    // Makes the file one byte larger than the limit without writing its contents, so the test
    // needs hardly any disk space.
    ASSERT_EQ(::truncate(sparse.c_str(), upload_size_limit + 1), 0);
    std::filesystem::create_directory(folder.path() / "sub");
    TransferFolder elsewhere;
    testing::write_file(elsewhere.file("x.pdf"), "x");

    struct Case {
        std::string file;
        AppError error;
    };
    // The last two cases fail on permission: one file exists in a folder that was not allowed, the
    // other path is relative. The missing file lies in an allowed folder, so it gets as far as the
    // system's own error 2.
    for (auto const& [file, error] :
         {Case {sparse, app_error("too_large", "Files over 100 MB can't be added.")},
          Case {folder.file("sub"), app_error("file", "That isn't a file.")},
          Case {folder.file("missing.pdf"), app_error("file", "No such file or directory (os error 2)")},
          Case {elsewhere.file("x.pdf"),
                app_error("not_chosen", "Choose that file or folder again: only what you pick or drop can be used.")},
          Case {"relative.pdf",
                app_error("not_chosen", "Choose that file or folder again: only what you pick or drop can be used.")}}) {
        auto result = upload(file);
        ASSERT_FALSE(result) << file;
        EXPECT_EQ(result.error(), error) << file;
    }
    // Not even "hashing 0" is reported, so these checks come before the first event.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(client.requests().empty());
}

TEST_F(UploadEngine, AFileThatShrinksAfterHashingFailsAtItsLastChunk)
{
    auto file = make_file("a.bin", 9 * MiB);
    service.fault = [file](UploadService::Kind kind, TransferRequest const&, UploadService&) -> std::optional<SendResult> {
        if (kind == UploadService::Kind::Open) {
            // The opening carries the fingerprint, so hashing is over when the file is cut. The
            // first two chunks end at 8 MiB and can still be read whole; the third expects 1 MiB
            // and finds 10 bytes.
            EXPECT_EQ(::truncate(file.c_str(), 8 * MiB + 10), 0);
        }
        return std::nullopt;
    };
    auto result = upload(file);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), app_error("file", "The file got shorter while it was being uploaded."));
    // The short last chunk is noticed while reading and is not sent.
    EXPECT_EQ(requests_of(UploadService::Kind::Chunk).size(), 2u);
}

TEST_F(UploadEngine, ALostCompletionIsDecidedByWhereTheUploadStands)
{
    auto file = make_file("a.bin", MiB);
    // A success status with JSON that stops inside a string: the item was created, but its id
    // can't be read from this reply.
    TransferReply cut;
    cut.status = 201;
    cut.body = R"({"id":"ev)";
    cut.body_failure = http::Failure {http::FailureKind::Body, "http://127.0.0.1/complete"};
    // One completing request: whether the service stored the upload, and what reached the engine.
    struct Completing {
        bool stored;
        SendResult answer;
    };
    struct Case {
        char const* name;
        // Used up in order, one for each completing request.
        std::vector<Completing> completions;   // the service answers the rest itself
        std::optional<SendResult> status;     // what the status request meets, else the service's answer
        std::optional<std::string> error;      // nothing: the stored item
        size_t completes;
    };
    // Every byte is received but "result" is null, which says that the upload was not completed.
    json const open_status = {{"uploadId", "upl_1"}, {"received", MiB}, {"size", MiB}, {"result", nullptr}};
    // After a completion whose outcome can't be read, the status decides. A result with an id is
    // the answer, and a null result allows one more completion. Anything else, a missing "result"
    // included, gives upload_unknown, because completing again might then repeat something already
    // done.
    Case const cases[] = {
        {"stored, the reply lost: the status gives the item", {{true, no_reply()}}, std::nullopt, std::nullopt, 1},
        {"stored, the reply cut", {{true, cut}}, std::nullopt, std::nullopt, 1},
        {"stored, the reply unreadable", {{true, reply(201, "not json")}}, std::nullopt, std::nullopt, 1},
        {"not stored: completed once more", {{false, no_reply()}}, std::nullopt, std::nullopt, 2},
        {"not stored, and the second reply lost too", {{false, no_reply()}, {false, no_reply()}}, std::nullopt,
         "upload_unknown", 2},
        {"the status lost", {{true, no_reply()}}, no_reply(), "upload_unknown", 1},
        {"the status unreadable", {{true, no_reply()}}, reply(200, "<html>sign in</html>"), "upload_unknown", 1},
        {"the status failed", {{true, no_reply()}}, reply(503), "upload_unknown", 1},
        {"a status that doesn't say", {{true, no_reply()}},
         reply_json(200, {{"uploadId", "upl_1"}, {"received", MiB}, {"size", MiB}}), "upload_unknown", 1},
        {"a result without an id", {{true, no_reply()}},
         reply_json(200, {{"uploadId", "upl_1"}, {"received", MiB}, {"size", MiB}, {"result", {{"code", "EV-1"}}}}),
         "upload_unknown", 1},
        {"open by its status although stored: the second completion is refused", {{true, no_reply()}},
         reply_json(200, open_status), "conflict", 2},
        {"a refusal is final", {{false, reply_json(409, {{"error", {{"code", "duplicate"}, {"message", "Already in."}}},
                                                        {"duplicateOf", {{"id", "ev_2"}, {"code", "EV-2"}}}})}},
         std::nullopt, "duplicate", 1},
    };
    for (auto const& check : cases) {
        SCOPED_TRACE(check.name);
        service = UploadService {};
        events.clear();
        size_t answered = 0;
        client.answer = [&](TransferRequest const& request) {
            auto kind = UploadService::kind_of(request);
            if (kind == UploadService::Kind::Complete && answered < check.completions.size()) {
                auto const& completing = check.completions[answered++];
                // Runs the service only for its effect and drops its reply. The upload is then
                // complete there while the engine gets the scripted answer.
                if (completing.stored)
                    (void)service.handle(request);
                return completing.answer;
            }
            // Applies once all bytes are stored, which here is the question asked after the
            // completion.
            if (kind == UploadService::Kind::Status && check.status && service.stored.size() == service.size)
                return *check.status;
            return service.handle(request);
        };
        // Counts from earlier cases stay in the client, so the checks use the difference.
        size_t before = requests_of(UploadService::Kind::Complete).size();
        size_t statuses = requests_of(UploadService::Kind::Status).size();
        auto result = upload(file);
        EXPECT_EQ(requests_of(UploadService::Kind::Complete).size() - before, check.completes);
        auto steps = trail();
        if (!check.error) {
            ASSERT_TRUE(result) << result.error().message;
            EXPECT_EQ((*result)["id"], "ev_9");
            EXPECT_EQ(steps.back(), "done 1048576");
            EXPECT_EQ(requests_of(UploadService::Kind::Status).size() - statuses, 1u) << "asked where it stands first";
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, *check.error);
        EXPECT_EQ(steps.back(), "finishing 1048576") << "never done for an outcome that was not read";
    }
}

TEST_F(UploadEngine, ASessionWithoutTokenEndsTheUploadWhereverItHappens)
{
    auto file = make_file("a.bin", 5 * MiB);
    // The same error must come back from each of the four places. A lost session is not retried
    // like a broken chunk, not passed over like a failed status check, and not turned into
    // upload_unknown at the completion.
    for (auto at : {UploadService::Kind::Open, UploadService::Kind::Chunk, UploadService::Kind::Status,
                    UploadService::Kind::Complete}) {
        service = UploadService {};
        client.answer = [this](TransferRequest const& request) { return service.handle(request); };
        service.fault = [at](UploadService::Kind kind, TransferRequest const&, UploadService& service)
            -> std::optional<SendResult> {
            if (kind == at)
                return testing::signed_out();
            // The status is asked only after a chunk has failed, so the first chunk is broken to
            // bring that request about.
            if (at == UploadService::Kind::Status && kind == UploadService::Kind::Chunk && service.chunks_seen == 1)
                return no_reply();
            return std::nullopt;
        };
        auto result = upload(file);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), app_error("signed_out", "Signed out.", 401));
    }
}

}
}
