/*
 * Checks the relay that posts a question and hands the streamed answer on to the page as batches
 * of events. A scripted client supplies the reply in chosen pieces, and a recorder keeps each
 * event as the JSON text the page would get. Together the tests fix how a relay may finish: an
 * "end" event after a complete reply, an "error" event plus a failed result after an unsuccessful
 * status, and a failed result alone when the connection, session, parser or path check fails.
 */
#include "transfer/relay.hpp"

#include "transfer_support.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace qj {
namespace {

using nlohmann::json;
using testing::FakeApplication;
using testing::ScriptedClient;
using testing::StreamScript;

class Relay : public ::testing::Test {
protected:
    Result<void> relay(std::string path = "/api/v1/matters/m1/assistant", json body = {{"question", "Who signed?"}})
    {
        // Recorder and events are refilled on each call, so a test that relays several times sees
        // only the latest run.
        recorder.clear();
        auto result = testing::run_to_end(application.runtime(), relay_event_stream(client, timing, std::move(path),
                                                                                    std::move(body), "ask-1", recorder.sink()));
        events = recorder.events();
        return result;
    }

    void answer_with(StreamScript script)
    {
        // The script is captured by value, so it outlives the caller's argument and every request
        // gets the same reply.
        client.stream = [script](TransferRequest const&) -> Expected<StreamScript, SendFailure> { return script; };
    }

    FakeApplication application;
    ScriptedClient client;
    TransferTiming timing;
    testing::BatchRecorder recorder;
    std::vector<std::string> events;
};

TEST_F(Relay, PostsTheBodyAndHandsOnEachEventThenTheEnd)
{
    // The pieces break inside the JSON, inside the word "data" and between the two bytes of an
    // accented letter. The last block, "data: cut", has no blank line after it, so it is dropped
    // and "end" follows directly.
    answer_with({200, {"event: status\ndata: {\"step\":", "1}\n\nevent: answer\nda", "ta: Dana \xC3", "\xA9tait l\xC3\xA0\n\n", "data: cut"}});
    ASSERT_TRUE(relay());

    // Events are compared as text, so the key order id, event, data counts too. The second one is
    // an ordinary literal because a raw string would not decode the hex escapes.
    EXPECT_EQ(events, (std::vector<std::string> {
                          R"({"id":"ask-1","event":"status","data":{"step":1}})",
                          "{\"id\":\"ask-1\",\"event\":\"answer\",\"data\":\"Dana \xC3\xA9tait l\xC3\xA0\"}",
                          R"({"id":"ask-1","event":"end","data":null})"}));
    auto requests = client.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/v1/matters/m1/assistant");
    EXPECT_EQ(testing::header_value(requests[0], "accept"), "text/event-stream");
    EXPECT_EQ(testing::header_value(requests[0], "Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, R"({"question":"Who signed?"})");
    EXPECT_EQ(requests[0].time_limit, std::chrono::milliseconds(std::chrono::seconds(600)));
}

TEST_F(Relay, SendsANullBodyAsNull)
{
    // A reply without any body is still a complete one and gives the "end" event alone.
    answer_with({204, {}});
    ASSERT_TRUE(relay("/api/v1/x", nullptr));
    EXPECT_EQ(client.requests()[0].body, "null");
    EXPECT_EQ(events, (std::vector<std::string> {R"({"id":"ask-1","event":"end","data":null})"}));
}

TEST_F(Relay, AnUnsuccessfulReplyIsAnErrorEventAndTheRejection)
{
    struct Case {
        std::string body;
        AppError error;
    };
    for (auto const& [body, error] :
         {Case {R"({"error":{"code":"quota","message":"The assistant is busy."}})", app_error("quota", "The assistant is busy.", 500)},
          Case {"<html>oops</html>", app_error("http", "The server answered 500.", 500)}}) {
        events.clear();
        // The error body comes in two pieces, cut after five bytes, so its code and message can be
        // read only if the pieces are joined first.
        answer_with({500, {body.substr(0, 5), body.substr(5)}});
        auto result = relay();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), error);
        // The page's event carries just the message; code and status are found only in the
        // returned error.
        EXPECT_EQ(events, (std::vector<std::string> {R"({"id":"ask-1","event":"error","data":{"error":")" +
                                                     error.message + "\"}}"}))
            << "only the error, no end";
    }
}

TEST_F(Relay, ABrokenReplyKeepsWhatWasRelayedAndEndsWithoutEndOrError)
{
    // The first block is complete and must reach the page, while "data: 2" is still unfinished
    // when the body fails and is lost. Without an "end" the page can't take the answer for
    // complete.
    StreamScript script {200, {"data: 1\n\ndata: 2"}};
    script.body_failure = http::Failure {http::FailureKind::Body, "http://127.0.0.1:9/api/v1/x"};
    answer_with(script);
    auto result = relay();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              app_error("network", "Can't reach Quorva Jyx: request or response body error for url (http://127.0.0.1:9/api/v1/x)"));
    EXPECT_EQ(events, (std::vector<std::string> {R"({"id":"ask-1","event":"message","data":1})"}));
}

TEST_F(Relay, NoReplyOrNoSessionRelaysNothing)
{
    for (auto failure : {testing::no_reply(), testing::signed_out()}) {
        // The failure comes in place of a reply, so unlike a status of 500 it produces no "error"
        // event.
        client.stream = [failure](TransferRequest const&) -> Expected<StreamScript, SendFailure> {
            return unexpected(failure.error());
        };
        auto result = relay();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), failure.error().error);
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(Relay, StopsAServerThatNeverEndsABlock)
{
    // Four quarters plus the six characters of "data: " already pass the limit, even if the
    // division rounds down, so the relay must give up before the closing line feeds arrive.
    std::string endless(EventStreamParser::default_pending_limit / 4, 'x');
    answer_with({200, {"data: first\n\ndata: ", endless, endless, endless, endless, endless, "\n\n"}});
    auto result = relay();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "bad_response");
    EXPECT_EQ(events, (std::vector<std::string> {R"({"id":"ask-1","event":"message","data":"first"})"}));
}

TEST_F(Relay, RefusesPathsOutsideTheApiBeforeSending)
{
    // The prefix must match with its final slash and in lower case. The path with ".." has the
    // right prefix but would lead out of it, and the last one holds the prefix only further along
    // a full address.
    for (char const* path : {"/api/v2/x", "/api/v1", "/API/v1/x", "/api/v1/../auth/token", "https://elsewhere/api/v1/"}) {
        auto result = relay(path);
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error(), app_error("bad_path", "Only Desktop API paths are allowed.")) << path;
    }
    EXPECT_TRUE(client.requests().empty());
}

}
}
