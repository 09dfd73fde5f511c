#include "server/authorized.hpp"
#include "server/commands.hpp"
#include "server/commands_impl.hpp"
#include "server/session.hpp"
#include "framework/large_answers.hpp"
#include "framework/temp_dir.hpp"
#include "fakes/open_answers.hpp"
#include "support.hpp"

#include <fstream>

#include <atomic>
#include <set>

namespace qj::testing {
namespace {

using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so `app` starts signed out with its own
// credentials. The service outlives the fixture, so what one test leaves there would reach the
// next without the reset in SetUp.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pointer is null where the service can't be run. GTEST_SKIP returns from SetUp at
        // that point, so the reset below is not reached with a null pointer, and GoogleTest
        // doesn't run the test body.
        service = StandInService::shared();
        if (!service)
            GTEST_SKIP() << "the stand-in web service needs node and `npm ci` in tests/service";
        // Request counts such as refreshes() are absolute, so they hold only if the log starts
        // empty here.
        service->reset();
    }

    // Signed in as the browser sign-in leaves it: the refresh token stored,
    // the access token held with its expiry `expires_in` from now.
    std::string sign_in(std::chrono::seconds expires_in = 3600s)
    {
        // The tokens come from the service itself, so it accepts them later: the refresh token in
        // a refresh, the access token in the authorization header.
        auto tokens = service->sign_in();
        app.credentials->put(service->origin(), tokens["refreshToken"]);
        std::string access = tokens["accessToken"];
        // The values go in as parameters because a coroutine keeps its parameters in its own
        // frame. Captures would stay in the lambda object, whose life the coroutine doesn't
        // prolong.
        run_task(app, [](ScriptedApplication& app, std::string origin, std::string access,
                         std::chrono::seconds expires_in) -> asio::awaitable<void> {
            // The session is reached only through this lock. Origin and token are set under one
            // hold of it, so another task can't see the one without the other.
            auto session = co_await app.auth().lock();
            session->server_origin = origin;
            // The expiry is counted on the application's clock, so a test decides with
            // `expires_in` alone whether the token is due, whatever lifetime the service gave it.
            // With 10s the token is still valid but already inside the 30-second margin.
            session->access = AccessToken {access, app.clock().now() + expires_in};
        }(app, service->origin(), access, expires_in));
        return access;
    }

    // Returns a copy made under the lock, so a test can look at the session at leisure without
    // holding up a task that needs it.
    qj::Session copy_session()
    {
        return run_task(app, [](ScriptedApplication& app) -> asio::awaitable<qj::Session> {
            auto session = co_await app.auth().lock();
            co_return *session;
        }(app));
    }

    Result<SessionAccess> access() { return run_task(app, session_access(app)); }

    Result<nlohmann::json> request(std::string method, std::string path,
                                   std::optional<nlohmann::json> body = std::nullopt)
    {
        return run_task(app, api_request(app, std::move(method), std::move(path), std::move(body)));
    }

    // api_request as a page's call starts it: straight to the HTTP thread
    // with a usable token, in a task otherwise; waits for its one answer.
    RecordingResponder::Answer page_request(nlohmann::json args)
    {
        // Shared by the test and the responder: the command owns the responder and may destroy it
        // once it has answered, while the test still reads the answer from here.
        auto answers = std::make_shared<RecordingResponder::Shared>();
        server_commands().direct.at("api_request")(app, CommandCall {"api_request", std::move(args), "main"},
                                                   std::make_unique<RecordingResponder>(answers));
        // The answer may already be there, given on this thread or faster than the wait begins.
        // The predicate is checked under the mutex before sleeping, so such an answer is not
        // missed.
        std::unique_lock lock(answers->mutex);
        answers->changed.wait(lock, [&] { return !answers->answers.empty(); });
        return answers->answers.front();
    }

    // Counts refresh requests since the last reset of the service. Signing in through the fixture
    // adds none.
    size_t refreshes() const { return service->requests_to("/api/v1/auth/refresh").size(); }
    // `count` GET /api/v1/me at once; their answers in order.
    std::vector<Result<nlohmann::json>> concurrent_requests(int count)
    {
        // Sized once and not grown afterwards, because the coroutines below refer to its elements
        // from the runtime's thread.
        std::vector<std::promise<Result<nlohmann::json>>> done(count);
        // `i` is captured by value, since the loop changes it while earlier coroutines are still
        // running; the rest is captured by reference and must outlive them, which the waiting loop
        // below sees to.
        for (int i = 0; i < count; ++i)
            asio::co_spawn(
                app.runtime().context(),
                [&, i]() -> asio::awaitable<void> { done[i].set_value(co_await api_request(app, "GET", "/api/v1/me", {})); },
                asio::detached);
        std::vector<Result<nlohmann::json>> answers;
        // Waits in the order of starting, not of finishing, so answer i belongs to call i. This
        // blocks the test's thread, and the calls go on because the runtime works on a thread of
        // its own.
        for (auto& promise : done)
            answers.push_back(promise.get_future().get());
        return answers;
    }

    // Not owned; null until SetUp has run.
    StandInService* service = nullptr;
    ScriptedApplication app;
};

// Without a session the answer is a local 401 with the code signed_out. Neither the credential
// store nor the service is asked, which matters for a store that might prompt the user.
TEST_F(SessionTest, SignedOutAsksNobody)
{
    auto answer = access();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), app_error("signed_out", "Signed out.", 401));
    EXPECT_EQ(app.credentials->reads(), 0);
    EXPECT_TRUE(service->log().empty());
}

// Tests both sides of the boundary one second apart: 31 s left is used as it is, 30 s left is
// refreshed. A comparison that let exactly 30 s pass would fail the second half.
TEST_F(SessionTest, UsesATokenOnlyWhileItExpiresMoreThanThirtySecondsAhead)
{
    std::string first = sign_in(31s);
    auto fresh = access();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->access_token, first);
    EXPECT_EQ(fresh->server_origin, service->origin());
    EXPECT_EQ(refreshes(), 0u);

    app.fake.fake_clock.advance(1s);   // now exactly 30 s ahead: due
    auto renewed = access();
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed->access_token, first);
    EXPECT_EQ(refreshes(), 1u);
    // The refresh sends a JSON object with the refresh token as its one key; nothing else about
    // the session goes along.
    auto body = nlohmann::json::parse(std::string(service->requests_to("/api/v1/auth/refresh")[0]["bodyText"]));
    EXPECT_EQ(body.size(), 1u);
    EXPECT_TRUE(body.contains("refreshToken"));
    // After the refresh a refresh token must still be stored, or the next one could not be made.
    EXPECT_NE(app.credentials->peek(service->origin()), std::nullopt);

    // The service's default lifetime is an hour: the new token holds until then.
    EXPECT_EQ(access()->access_token, renewed->access_token);
    EXPECT_EQ(refreshes(), 1u);
}

// A token that lives 30 s is due the moment it arrives, as its time left is not more than 30 s. It
// is still returned to the caller who fetched it rather than refreshed again in a loop, so two
// calls make two refreshes.
TEST_F(SessionTest, ATokenReplyOfThirtySecondsOrLessRefreshesEveryTime)
{
    service->settings({{"accessTokenSeconds", 30}});
    sign_in(0s);
    ASSERT_TRUE(access());
    ASSERT_TRUE(access());
    EXPECT_EQ(refreshes(), 2u);
}

struct RefreshCase {
    char const* name;
    // The path is left out of the rows and added in the loop.
    nlohmann::json fault;   // on POST /api/v1/auth/refresh
    AppError error;
    // Also tells whether the access token stays in the session. In the table only a 400 or 401, a
    // refusal of the refresh token itself, clears both; any other failure may pass and must not
    // sign the user out.
    bool credential_kept;
};

TEST_F(SessionTest, FailedRefreshesAnswerByTheirKind)
{
    // Three groups: refusals, which sign out; other statuses, which keep the service's own code
    // and message if its body has them and else become "http"; and replies of 200 that can't be
    // used. The decoding is strict: a number written as text, a missing field or a repeated key
    // all fail. The token of 8001 bytes is one over the limit.
    RefreshCase const cases[] = {
        {"refused 400", {{"status", 400}}, app_error("signed_out", "Signed out.", 401), false},
        {"refused 401", {{"status", 401}}, app_error("signed_out", "Signed out.", 401), false},
        {"forbidden", {{"status", 403}, {"body", {{"error", {{"code", "forbidden"}, {"message", "No."}}}}}},
         app_error("forbidden", "No.", 403), true},
        {"server fault", {{"status", 500}, {"body", "<html>oops</html>"}}, app_error("http", "The server answered 500.", 500),
         true},
        {"expiresIn as text", {{"status", 200}, {"body", {{"accessToken", "a"}, {"expiresIn", "60"}, {"refreshToken", "r"}}}},
         app_error("bad_response", "error decoding response body"), true},
        {"no refresh token", {{"status", 200}, {"body", {{"accessToken", "a"}, {"expiresIn", 60}}}},
         app_error("bad_response", "error decoding response body"), true},
        {"a key twice", {{"status", 200}, {"body", R"({"accessToken":"a","accessToken":"b","expiresIn":60,"refreshToken":"r"})"}},
         app_error("bad_response", "error decoding response body"), true},
        {"a page instead of tokens", {{"status", 200}, {"headers", {{"content-type", "application/json"}}}, {"body", "<html>sign in</html>"}},
         app_error("bad_response", "error decoding response body"), true},
        {"an access token too long to send", {{"status", 200}, {"body", {{"accessToken", std::string(8001, 'a')}, {"expiresIn", 60}, {"refreshToken", "r"}}}},
         app_error("bad_response", "The server's access token is too long to be sent (over 8000 bytes)."), true},
        {"no reply", {{"cutBeforeHeaders", true}},
         app_error("network", "Can't reach Quorva Jyx: error sending request for url (" + service->origin() +
                                  "/api/v1/auth/refresh)"),
         true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous row's fault, which would otherwise also be in force here. Signing
        // in again restores the credential that a refused row has deleted.
        service->reset();
        sign_in(10s);   // due, not yet expired: still never used when the refresh fails
        // Read after signing in and before the refresh, so the comparison below shows that a
        // failed refresh left this very token in the store.
        auto stored = app.credentials->peek(service->origin());
        auto rule = c.fault;
        rule["path"] = "/api/v1/auth/refresh";
        service->fault(rule);

        auto answer = access();
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
        auto session = copy_session();
        // The origin stays in every row, even after a refusal: signing out this way drops the
        // tokens but not the server they belonged to.
        EXPECT_EQ(session.server_origin, service->origin());
        if (c.credential_kept) {
            EXPECT_EQ(app.credentials->peek(service->origin()), stored);
            EXPECT_TRUE(session.access.has_value()) << "the session stays as it was";
        } else {
            EXPECT_EQ(app.credentials->peek(service->origin()), std::nullopt);
            EXPECT_FALSE(session.access.has_value());
            // From now on: signed out without asking the service.
            auto before = service->log().size();
            EXPECT_EQ(access().error(), app_error("signed_out", "Signed out.", 401));
            EXPECT_EQ(service->log().size(), before);
        }
    }
}

// The counterpart of the 8001-byte row above: a token of exactly access_token_limit bytes is
// accepted, so the limit is inclusive.
TEST_F(SessionTest, AnAccessTokenOfTheLongestSendableLengthIsTakenAndSent)
{
    sign_in(0s);
    std::string longest(access_token_limit, 'a');
    service->fault({{"path", "/api/v1/auth/refresh"},
                    {"status", 200},
                    {"body", {{"accessToken", longest}, {"expiresIn", 3600}, {"refreshToken", "r2"}}}});
    auto answer = access();
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer->access_token, longest);
    // The refresh token that came with the reply replaces the one used to ask for it.
    EXPECT_EQ(app.credentials->peek(service->origin()), "r2");
}

// The store fails when the refresh token is read, which comes before any request. The store's
// message is passed on unchanged under the code "keychain", and no refresh is sent.
TEST_F(SessionTest, ACredentialStoreFailureIsAnsweredAsItIs)
{
    sign_in(0s);
    app.credentials->fail_with("Couldn't access platform secure storage: no bus");
    auto answer = access();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), app_error("keychain", "Couldn't access platform secure storage: no bus"));
    EXPECT_EQ(refreshes(), 0u);
}

// A refresh reads the old token, asks the service, then stores the new one. The failure here has
// to fall between the first and the last of these steps, so the reply is held back and the store
// is broken in the meantime.
TEST_F(SessionTest, ANewRefreshTokenThatCannotBeStoredLeavesTheSessionAsItWas)
{
    std::string old = sign_in(0s);
    auto stored = app.credentials->peek(service->origin());
    // Reads work, writes fail: the store is made to fail once the refresh is under way.
    service->fault({{"path", "/api/v1/auth/refresh"}, {"delayMs", 300}});
    // Spawned instead of run with run_task, which would block this thread until the refresh is
    // over; the thread is needed to break the store half-way.
    std::promise<Result<SessionAccess>> done;
    asio::co_spawn(app.runtime().context(),
                   [&]() -> asio::awaitable<void> { done.set_value(co_await session_access(app)); }, asio::detached);
    // Once the request is in the service's log, the read of the credential is behind us, and the
    // 300 ms delay leaves time to make the later write fail.
    while (service->requests_to("/api/v1/auth/refresh").empty())
        std::this_thread::yield();
    app.credentials->fail_with("Platform secure storage failure: locked");
    auto answer = done.get_future().get();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().code, "keychain");
    // The session takes the new access token only if the new refresh token could be stored.
    // Otherwise memory and store would hold tokens from different refreshes.
    EXPECT_EQ(copy_session().access->token, old);
    // Ends the scripted failure before the stored token is compared with the one from before the
    // refresh.
    app.credentials->fail_with(std::nullopt);
    EXPECT_EQ(app.credentials->peek(service->origin()), stored);
}

// With 5 s left each of the ten calls finds the token due. The first to get the lock refreshes;
// the others must look at the token again once they hold the lock, or there would be ten
// refreshes.
TEST_F(SessionTest, TenCommandsWithADueTokenShareOneRefresh)
{
    sign_in(5s);
    // A slow refresh, so all ten are waiting for the lock while it runs.
    service->fault({{"path", "/api/v1/auth/refresh"}, {"delayMs", 200}});
    constexpr int count = 10;
    for (auto const& answer : concurrent_requests(count)) {
        ASSERT_TRUE(answer) << answer.error().message;
        EXPECT_TRUE(answer->contains("email"));
    }
    EXPECT_EQ(refreshes(), 1u);
    auto fresh = "Bearer " + copy_session().access->token;
    auto calls = service->requests_to("/api/v1/me");
    ASSERT_EQ(calls.size(), static_cast<size_t>(count));
    // Every call carries the new token, so none went ahead with the due one while the refresh was
    // running.
    for (auto& call : calls)
        EXPECT_EQ(call["headers"]["authorization"], fresh);
}

// A 401 costs the caller nothing but time: the refused token is dropped, a new one fetched, and
// the same request sent again. This holds for writes too, hence a DELETE with a body.
TEST_F(SessionTest, A401IsSentOnceMoreWithAFreshToken)
{
    std::string first = sign_in();
    service->control("POST", "/__control/unauthorized", {{"count", 1}});
    auto answer = request("DELETE", "/api/v1/devices/none", nlohmann::json {{"b", 1}, {"a", 2}});
    auto calls = service->requests_to("/api/v1/devices/none");
    ASSERT_EQ(calls.size(), 2u) << "the write reaches the service twice";
    EXPECT_EQ(calls[0]["headers"]["authorization"], "Bearer " + first);
    EXPECT_NE(calls[1]["headers"]["authorization"], "Bearer " + first);
    // The resend carries the whole body again. Its keys are sorted, given as b, a and sent as a,
    // b, because nlohmann::json keeps object keys in order.
    EXPECT_EQ(calls[1]["bodyText"], R"({"a":2,"b":1})");
    EXPECT_EQ(refreshes(), 1u);
    // Whatever the route answers the second time is final.
    if (!answer) {
        EXPECT_NE(answer.error().status, 401);
    }
}

TEST_F(SessionTest, AStormOf401sOnConcurrentCallsRunsOneRefresh)
{
    sign_in();
    service->fault({{"path", "/api/v1/auth/refresh"}, {"delayMs", 100}});
    service->control("POST", "/__control/unauthorized", {{"count", 15}});
    // The answers are not checked: with 15 refusals scripted for 20 calls, one call may be refused
    // twice and rightly end in a 401.
    concurrent_requests(20);
    // On a slow machine a call may leave only after the refresh and meet one
    // of the scripted 401s with the new token, which rightly refreshes again:
    // what must hold is one refresh for each token the service refused.
    std::set<std::string> refused;
    // Collects distinct authorization headers, so many refusals of one token count once. If all 15
    // meet the first token, the set holds 1 and one refresh is due; if 14 meet it and one meets
    // its successor, the set holds 2 and so must the count of refreshes.
    for (auto const& call : service->requests_to("/api/v1/me"))
        if (call["status"] == 401)
            refused.insert(call["headers"]["authorization"].get<std::string>());
    // Without this the comparison below would also pass with 0 and 0, had no call been refused.
    EXPECT_GE(refused.size(), 1u);
    EXPECT_EQ(refreshes(), refused.size()) << "each 401 drops only the token it was sent with";
}

// The second 401 ends the call, so a service that refuses every token can't keep it going round.
// The answer is then the service's own error, "unauthenticated", and not the local "signed_out".
TEST_F(SessionTest, A401AfterTheRefreshIsTheAnswer)
{
    sign_in();
    service->control("POST", "/__control/unauthorized", {{"count", 2}});
    auto answer = request("GET", "/api/v1/me");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().status, 401);
    EXPECT_EQ(answer.error().code, "unauthenticated");
    EXPECT_EQ(service->requests_to("/api/v1/me").size(), 2u);
}

// Here the refresh fails, so there is no second send, and its error replaces the original 401. A
// 400 from the refresh clears the credential, just as when a due token is refreshed.
TEST_F(SessionTest, A401WhoseRefreshIsRefusedSignsOut)
{
    sign_in();
    service->control("POST", "/__control/unauthorized", {{"count", 1}});
    service->fault({{"path", "/api/v1/auth/refresh"}, {"status", 400}});
    auto answer = request("GET", "/api/v1/me");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), app_error("signed_out", "Signed out.", 401));
    EXPECT_EQ(app.credentials->peek(service->origin()), std::nullopt);
}

// Each row sets exactly one of `answer_text` and `error`; the loop reads `error` without a check
// when `answer_text` is empty.
struct ReplyCase {
    char const* name;
    nlohmann::json fault;   // on GET /api/v1/me
    std::optional<std::string> answer_text;   // the command's answer, written
    std::optional<AppError> error;
};

TEST_F(SessionTest, ApiRequestAnswersRepliesByTheirKind)
{
    auto duplicate = app_error("duplicate", "Already in evidence.", 409);
    duplicate.duplicate_of = nlohmann::json {{"code", "E-7"}, {"id", "e7"}};
    auto hidden = app_error("duplicate", "Already in evidence.", 409);
    // A reply that names no existing item still gives an error with this field, as JSON null, so
    // the page can tell a hidden duplicate from one it may show.
    hidden.duplicate_of = nlohmann::json(nullptr);
    // A text body of the stand-in goes out as text/plain unless the fault says otherwise.
    nlohmann::json const json_type = {{"content-type", "application/json"}};
    ReplyCase const cases[] = {
        {"no content", {{"status", 204}, {"body", ""}}, "null", std::nullopt},
        {"empty 200", {{"status", 200}, {"body", ""}}, std::nullopt, app_error("bad_response", "error decoding response body")},
        {"not JSON", {{"status", 200}, {"body", "<html>"}}, std::nullopt, app_error("bad_response", "error decoding response body")},
        {"a string", {{"status", 200}, {"body", " \"hello\" \n"}, {"headers", json_type}}, "\"hello\"", std::nullopt},
        {"an array", {{"status", 200}, {"body", R"([3,{"b":1,"a":2}])"}, {"headers", json_type}}, R"([3,{"a":2,"b":1}])", std::nullopt},
        {"keys in byte order", {{"status", 200}, {"body", R"({"b":1,"B":2,"a":{"z":0,"_":1},"\u00e9":3})"}, {"headers", json_type}},
         "{\"B\":2,\"a\":{\"_\":1,\"z\":0},\"b\":1,\"\xC3\xA9\":3}", std::nullopt},
        {"JSON of the JSON family", {{"status", 200}, {"body", R"({"b":1})"}, {"headers", {{"content-type", "Application/Problem+JSON"}}}},
         R"({"b":1})", std::nullopt},
        // The label is not what decides: a JSON body is answered whatever it says, and an HTML
        // page (a proxy's sign-in page) fails the decoding.
        {"JSON labelled HTML", {{"status", 200}, {"body", R"({"a":1})"}, {"headers", {{"content-type", "text/html; charset=utf-8"}}}},
         R"({"a":1})", std::nullopt},
        {"JSON labelled text", {{"status", 200}, {"body", "[1]"}}, "[1]", std::nullopt},
        {"JSON of no type", {{"status", 200}, {"body", "[1]"}, {"headers", {{"content-type", ""}}}}, "[1]", std::nullopt},
        {"a page labelled JSON", {{"status", 200}, {"body", "<html>sign in</html>"}, {"headers", json_type}}, std::nullopt,
         app_error("bad_response", "error decoding response body")},
        {"duplicate", {{"status", 409}, {"body", {{"error", {{"code", "duplicate"}, {"message", "Already in evidence."}}}, {"duplicateOf", {{"id", "e7"}, {"code", "E-7"}}}}}},
         std::nullopt, duplicate},
        {"duplicate kept from the user", {{"status", 409}, {"body", {{"error", {{"code", "duplicate"}, {"message", "Already in evidence."}}}}}},
         std::nullopt, hidden},
        {"HTML error", {{"status", 500}, {"body", "<html>down</html>"}}, std::nullopt, app_error("http", "The server answered 500.", 500)},
        {"body cut off", {{"cutAfterBytes", 3}}, std::nullopt,
         app_error("network", "Can't reach Quorva Jyx: request or response body error for url (" + service->origin() + "/api/v1/me)")},
    };
    // The command is registered in two forms: here as a task, and in page_request as a direct
    // call. Each row goes through both and must give the same text.
    auto command = server_commands().tasks.at("api_request");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto rule = c.fault;
        rule["path"] = "/api/v1/me";
        // Run before each of the two calls, so the second starts from a fresh log, session and
        // fault and not from what the first left behind.
        auto arrange = [&] {
            service->reset();
            sign_in();
            service->fault(rule);
        };
        nlohmann::json const args = {{"method", "get"}, {"path", "/api/v1/me"}, {"body", nullptr}};
        arrange();
        auto reply = run_task(app, command(app, CommandCall {"api_request", args, "main"}));
        // The page's own way to the service answers alike.
        arrange();
        auto direct = page_request(args);
        if (c.answer_text) {
            EXPECT_TRUE(reply.ok) << reply.json_text;
            EXPECT_EQ(reply.json_text, *c.answer_text);
            EXPECT_TRUE(direct.ok) << direct.json_text;
            EXPECT_EQ(direct.json_text, *c.answer_text);
        } else {
            EXPECT_FALSE(reply.ok);
            EXPECT_EQ(reply.json_text, error_to_json_text(*c.error));
            EXPECT_FALSE(direct.ok);
            EXPECT_EQ(direct.json_text, error_to_json_text(*c.error));
        }
    }
}

// A reply far larger than what goes to the page in the script message is
// checked and put in order exactly as a small one: in memory up to a few
// megabytes (the bridge then hands it on in shared memory), received straight
// into the shared memory it goes on in above that; one that fails on the way
// fails with the command's own error and leaves no shared memory behind.
TEST_F(SessionTest, ApiRequestReceivesALargeReplyIntoSharedMemory)
{
    // Keys out of their byte order, and characters of every UTF-8 length in
    // every record, or (`sparse`) in one record of a thousand.
    auto reply_of = [](int count, bool sparse = false) {
        // ordered_json keeps the order of insertion, so the text has "total" before "items" and
        // "title" before "id". With plain json the keys would already be sorted and the test would
        // not show any reordering.
        nlohmann::ordered_json value;
        value["total"] = count;
        value["items"] = nlohmann::ordered_json::array();
        for (int i = 0; i < count; ++i) {
            // In a sparse reply only every thousandth record has characters beyond ASCII: 180 of
            // 180,000.
            bool plain = sparse && i % 1000 != 0;
            value["items"].push_back(
                {{"title", (plain ? "Calder's reply e E G " : "Calder\u2019s reply \u00e9 \u20ac \U0001D11E ") + std::to_string(i)},
                 {"id", i}});
        }
        return value.dump();
    };
    std::string const text = reply_of(180'000);
    // Guards the premise: if the threshold grew past this reply, the test would quietly stop
    // covering the shared-memory path.
    ASSERT_GT(text.size(), reply_received_shared_above);
    nlohmann::json const json_type = {{"content-type", "application/json; charset=utf-8"}};
    auto command = server_commands().tasks.at("api_request");
    // Takes the fault by value so that it can add path and status, and starts each call with a
    // reset service and a new sign-in.
    auto call = [&](nlohmann::json fault) {
        service->reset();
        sign_in();
        fault["path"] = "/api/v1/me";
        fault["status"] = 200;
        service->fault(fault);
        return run_task(app, command(app, CommandCall {"api_request", {{"method", "GET"}, {"path", "/api/v1/me"}}, "main"}));
    };
    // Taken before the first call, so the comparison at the end shows shared memory left open by
    // any of them, failed or not.
    size_t before = open_shared_answers();
    std::string const sparse = reply_of(180'000, true);
    for (auto const& sent : {reply_of(4'000), text, sparse}) {
        bool shared = sent.size() > reply_received_shared_above;
        SCOPED_TRACE(shared ? "received into shared memory" : "checked in memory");
        // Even the smallest reply is more than twice the size above which an answer no longer goes
        // in the script message.
        ASSERT_GT(sent.size(), 2 * shared_answer_threshold);
        auto reply = call({{"body", sent}, {"headers", json_type}});
        ASSERT_TRUE(reply.ok) << reply.json_text.substr(0, 200);
        // Parsing into plain json and writing it out again sorts the keys, which gives the
        // expected text independently of the code under test.
        std::string const ordered = nlohmann::json::parse(sent).dump();
        if (!shared) {
            EXPECT_FALSE(reply.shared);
            EXPECT_EQ(reply.json_text, ordered);
            continue;
        }
        ASSERT_TRUE(reply.shared);
        auto size = sealed_answer_size(reply.shared->get());
        ASSERT_TRUE(size) << "sealed";
        // Sized from the shared memory itself, so a wrong length shows up in the comparison as
        // well as wrong contents.
        std::string bytes(*size, '\0');
        ASSERT_TRUE(read_shared_answer(reply.shared->get(), std::as_writable_bytes(std::span(bytes))));
        // A few characters beyond ASCII go on escaped, many as they came.
        EXPECT_EQ(bytes, sent == sparse ? nlohmann::json::parse(sent).dump(-1, ' ', true) : ordered);
    }
    auto const cut = app_error("network", "Can't reach Quorva Jyx: request or response body error for url (" + service->origin() + "/api/v1/me)");
    struct Failing {
        char const* name;
        nlohmann::json fault;
        AppError error;
    } const failing[] = {
        {"cut half-way", {{"body", text}, {"headers", json_type}, {"cutAfterBytes", text.size() / 2}}, cut},
        {"not JSON", {{"body", text + "]"}, {"headers", json_type}}, app_error("bad_response", "error decoding response body")},
    };
    // One reply breaks off half-way; the other arrives whole with one "]" too many, so its fault
    // shows only at the very last byte, when everything before it has already been received. Both
    // must end in a plain error answer without shared memory.
    for (auto const& c : failing) {
        SCOPED_TRACE(c.name);
        auto reply = call(c.fault);
        EXPECT_FALSE(reply.ok);
        EXPECT_FALSE(reply.shared);
        EXPECT_EQ(reply.json_text, error_to_json_text(c.error));
    }
    // The successful replies went out of scope with their loop turns and gave their memory back,
    // so any surplus here comes from a path that failed to release it.
    EXPECT_EQ(open_shared_answers(), before);
}

// A page's call leaves at once with the token as it stands, and takes the
// session's way wherever that is not enough: a token due for refresh, a 401,
// no session; a long reply is put in order off the HTTP thread.
TEST_F(SessionTest, APagesApiRequestWaitsForTheSessionOnlyWhenItMust)
{
    struct Case {
        char const* name;
        // Empty means the row does not sign in at all.
        std::optional<std::chrono::seconds> signed_in;   // the token's lifetime left
        int refusals;       // 401s the service answers first
        nlohmann::json args;
        size_t sent;        // requests that reached the route
        size_t refreshed;
        bool ok;
        // An empty string leaves the code unchecked.
        char const* code;   // of a rejection, when it is the service's to say
    };
    nlohmann::json const me = {{"method", "GET"}, {"path", "/api/v1/me"}};
    nlohmann::json const write = {{"method", "delete"}, {"path", "/api/v1/devices/none"}, {"body", {{"b", 1}, {"a", 2}}}};
    // Read the counts as a path: "token due" refreshes first and sends once (1 and 1); "refused
    // once" sends, refreshes and sends again (2 and 1); "refused twice" stops there with the same
    // counts. A bad path is rejected with nothing sent, even though the token is usable.
    Case const cases[] = {
        // First, while the program has not signed in.
        {"signed out", std::nullopt, 0, me, 0, 0, false, "signed_out"},
        {"usable token", 3600s, 0, me, 1, 0, true, ""},
        {"token due", 30s, 0, me, 1, 1, true, ""},
        // The route answers the resend as it answers any (no such device).
        {"refused once", 3600s, 1, write, 2, 1, false, ""},
        {"refused twice", 3600s, 2, me, 2, 1, false, "unauthenticated"},
        {"bad path", 3600s, 0, {{"method", "GET"}, {"path", "/api/v1/../me"}}, 0, 0, false, "bad_path"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the service but not the application, whose session lasts from row to row. A row
        // without a sign-in is therefore signed out only if it comes before all the others.
        service->reset();
        if (c.signed_in)
            sign_in(*c.signed_in);
        if (c.refusals)
            service->control("POST", "/__control/unauthorized", {{"count", c.refusals}});
        auto answer = page_request(c.args);
        std::string path = c.args["path"];
        auto calls = service->requests_to(path);
        EXPECT_EQ(calls.size(), c.sent);
        EXPECT_EQ(refreshes(), c.refreshed);
        EXPECT_EQ(answer.ok, c.ok) << answer.json_text;
        if (!c.ok && *c.code) {
            EXPECT_EQ(answer.value().value("code", ""), c.code) << answer.json_text;
        }
        // Two requests mean a resend after a 401: the token must have changed and the body must
        // not.
        if (calls.size() == 2) {
            EXPECT_NE(calls[0]["headers"]["authorization"], calls[1]["headers"]["authorization"]);
            EXPECT_EQ(calls[1]["bodyText"], calls[0]["bodyText"]) << "the resend carries the same body";
        }
    }

    // A reply long enough to be put in order on a worker, in order all the same.
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (int i = 0; i < 12'000; ++i)
        items.push_back({{"title", "Calder\u2019s reply " + std::to_string(i)}, {"id", i}});
    std::string const text = nlohmann::ordered_json {{"total", 12'000}, {"items", items}}.dump();
    // Keeps the reply above 524,288 bytes, so that a change to the records can't shrink it into
    // the case of a short one.
    ASSERT_GT(text.size(), 512u * 1024);
    service->reset();
    sign_in();
    service->fault({{"path", "/api/v1/me"}, {"status", 200}, {"body", text}, {"headers", {{"content-type", "application/json"}}}});
    auto answer = page_request(me);
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.json_text, nlohmann::json::parse(text).dump());
}

// Both calls name a matter that doesn't exist and so fail; what counts is how they reached the
// service. A GET with a body is unusual, but the body and its content type are sent as given.
TEST_F(SessionTest, ApiRequestSendsTheMethodUpperCasedAndABodyEvenWithGet)
{
    sign_in();
    ASSERT_FALSE(request("patch", "/api/v1/matters/none", nlohmann::json::object()));
    ASSERT_FALSE(request("get", "/api/v1/matters/none", nlohmann::json {{"q", "x"}}));
    auto calls = service->requests_to("/api/v1/matters/none");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["method"], "PATCH");
    EXPECT_EQ(calls[1]["method"], "GET");
    EXPECT_EQ(calls[1]["bodyText"], R"({"q":"x"})");
    EXPECT_EQ(calls[1]["headers"]["content-type"], "application/json");
}

// The calls show the order of the checks: with a bad path and an odd method the path's error is
// answered, with a good path the method's, and only then is the missing session noticed. Encoded
// dots (%2e%2e) count as "..", so they can't step out of /api/v1/.
TEST_F(SessionTest, PathAndMethodAreCheckedBeforeTheSessionIsTouched)
{
    EXPECT_EQ(request("GET /x", "/api/v2/x").error().code, "bad_path");
    EXPECT_EQ(request("GET", "/api/v1/%2e%2e/admin").error().code, "bad_path");
    EXPECT_EQ(request("", "/api/v1/me").error(), app_error("bad_method", "Unknown method."));
    EXPECT_EQ(request("GET", "/api/v1/").error().code, "signed_out") << "the rule lets /api/v1/ through";
    EXPECT_TRUE(service->log().empty());
}

// The service takes the request and stays silent, so only the client's own time limit can end the
// call. The answer is worded like that of a connection cut before the headers.
TEST_F(SessionTest, ANetworkFailureIsAnsweredWithinTheLimit)
{
    sign_in();
    service->fault({{"path", "/api/v1/me"}, {"hang", true}});
    auto answer = request("GET", "/api/v1/me");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), app_error("network", "Can't reach Quorva Jyx: error sending request for url (" +
                                                       service->origin() + "/api/v1/me)"));
}

TEST_F(SessionTest, ApiMetaAsksWithoutTokenOrLock)
{
    // Signed in on purpose: a token is at hand, so its absence from the request below shows that
    // it was left out and not merely missing.
    sign_in();
    // The origin is given with spaces and a final slash, as a user might type it, and must be
    // tidied before the path is added.
    auto meta = run_task(app, api_meta(app, " " + service->origin() + "/ "));
    ASSERT_TRUE(meta) << meta.error().message;
    EXPECT_TRUE(meta->contains("minDesktopVersion"));
    // The service's clock comes with it, as its Date header said it.
    ASSERT_TRUE((*meta)["serviceDate"].is_string());
    EXPECT_TRUE((*meta)["serviceDate"].get<std::string>().ends_with(" GMT"));
    auto calls = service->requests_to("/api/v1/meta");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0]["headers"].contains("authorization"));

    service->fault({{"path", "/api/v1/meta"}, {"status", 503}, {"body", "busy"}});
    EXPECT_EQ(run_task(app, api_meta(app, service->origin())).error(), app_error("http", "The server answered 503.", 503));
    EXPECT_EQ(run_task(app, api_meta(app, "http://example.com")).error(),
              app_error("bad_server", "The server must use https."));
    // Unlike api_request, which answers a 204 with null, this call needs an object to return, so
    // an empty reply is an error.
    service->fault({{"path", "/api/v1/meta"}, {"status", 204}, {"body", ""}});
    EXPECT_EQ(run_task(app, api_meta(app, service->origin())).error().code, "bad_response");
}

TEST_F(SessionTest, ApiFetchFileWritesEachReplyToANewFileInTheTempFolder)
{
    sign_in();
    std::string const pdf = "/api/v1/matters/mat_harrow_calder/evidence/ev_hfs_0001/download";
    auto first = run_task(app, api_fetch_file(app, pdf));
    auto second = run_task(app, api_fetch_file(app, pdf));
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_TRUE(second);
    // The same download twice gives two files, so a second fetch can't overwrite one that is still
    // open in a viewer.
    EXPECT_NE(*first, *second);
    std::filesystem::path path = *first;
    EXPECT_EQ(path.parent_path(), process_temp_dir());
    EXPECT_EQ(path.extension(), ".pdf");
    EXPECT_EQ(path.stem().string().size(), 16u);
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(in)), {}).starts_with("%PDF"));

    // A 401 is answered by the second request.
    service->control("POST", "/__control/unauthorized", {{"count", 1}});
    EXPECT_TRUE(run_task(app, api_fetch_file(app, pdf)));
    // Two requests from the plain downloads and two from the refused one, its 401 and the resend.
    EXPECT_EQ(service->requests_to(pdf).size(), 4u);

    // An empty reply gives an empty file.
    service->fault({{"path", "/api/v1/empty"}, {"status", 200}, {"body", ""}});
    auto empty = run_task(app, api_fetch_file(app, "/api/v1/empty"));
    ASSERT_TRUE(empty) << empty.error().message;
    // file_size throws if the file doesn't exist, so this also proves that an empty reply creates
    // one.
    EXPECT_EQ(std::filesystem::file_size(*empty), 0u);

    // Two of ten bytes arrive. A partial download is an error and not a short file handed to the
    // caller.
    service->fault({{"path", "/api/v1/cut"}, {"cutAfterBytes", 2}, {"status", 200}, {"body", "0123456789"}});
    EXPECT_EQ(run_task(app, api_fetch_file(app, "/api/v1/cut")).error().code, "network");
    EXPECT_EQ(run_task(app, api_fetch_file(app, "/api/v1/../x")).error().code, "bad_path");
    // Deletes the folder with the files fetched above, which would otherwise stay behind in it.
    remove_process_temp_dir();
}

}
}
