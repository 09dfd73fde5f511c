/*
 * Runs sign-in, restore, sign-out and the idle lock against a local web service process, with a
 * scripted application in place of the real shell. A sign-in hands its authorize address to the
 * application's opener; there a Browser thread plays the user and calls the loopback listener,
 * which lets the waiting command finish. The tests then compare three places: the command's
 * answer, the request log of the service, and the stored credential or session. The service
 * process is shared between tests, so each fixture resets it first. Time limits run on a fake
 * clock that the tests advance themselves, and window work waits in a fake UI queue until a test
 * drains it.
 */
#include "framework/temp_dir.hpp"
#include "server/commands.hpp"
#include "server/commands_impl.hpp"
#include "server/session.hpp"
#include "server/sign_in.hpp"
#include "support.hpp"

#include "app/window_rules.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <thread>

namespace qj::testing {
namespace {

using namespace std::chrono_literals;

// A browser: it loads what the opener is given on a thread of its own, so
// the command can go on to wait for the callback.
class Browser {
public:
    // The threads write into m_replies through this, and destroying a std::thread that is still
    // joinable ends the program, so they are joined before the members go.
    ~Browser() { join(); }

    // Follows the authorize page's redirect to the loopback callback.
    void follow(std::string const& url)
    {
        // The address is copied into the thread, which can outlive the reference the opener was
        // given.
        m_threads.emplace_back([this, url] {
            auto authorize = plain_request("GET", url);
            record("authorize", authorize);
            // Without a redirect no "callback" entry is recorded, and reply("callback") then gives
            // an empty PlainReply with status 0.
            if (!authorize.location.empty())
                record("callback", plain_request("GET", authorize.location));
        });
    }

    // Loads these paths of the loopback listener instead, in order.
    void visit(std::string const& url, std::vector<std::string> paths)
    {
        auto redirect = query_value(url.substr(url.find('?') + 1), "redirect_uri").value();
        auto base = redirect.substr(0, redirect.find("/callback"));
        m_threads.emplace_back([this, base, paths] {
            for (auto const& path : paths)
                record(path, plain_request("GET", base + path));
        });
    }

    // Can be called repeatedly, since joined threads are skipped; reply() and the destructor both
    // rely on that. m_threads has no lock, so call this once the command has answered and the
    // opener adds no more threads.
    void join()
    {
        for (auto& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

    // Joins first, so a reply still on its way is waited for. A name that was never recorded
    // yields a default reply, because operator[] inserts one.
    PlainReply reply(std::string const& name)
    {
        join();
        std::lock_guard lock(m_mutex);
        return m_replies[name];
    }

private:
    // Runs on the browser threads, hence the lock. A second reply under the same name replaces the
    // first.
    void record(std::string const& name, PlainReply reply)
    {
        std::lock_guard lock(m_mutex);
        m_replies[name] = std::move(reply);
    }
    std::mutex m_mutex;
    std::map<std::string, PlainReply> m_replies;
    std::vector<std::thread> m_threads;
};

// The browser is declared after the application and so destroyed before it: its threads are joined
// while the application they talk to still exists.
class SignInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pointer belongs to the static table in shared() and must not be deleted here. Null
        // means the service could not be started, and the test is skipped rather than failed.
        service = StandInService::shared();
        if (!service)
            GTEST_SKIP() << "the stand-in web service needs node and `npm ci` in tests/service";
        // Tests count logged requests exactly and choose their own settings, so nothing from an
        // earlier test may remain.
        service->reset();
    }

    // Runs a whole sign-in and blocks until its answer. on_open stands for the user's part: it
    // gets the authorize address and has to return soon, because the command starts waiting for
    // the callback after it.
    Result<void> sign_in_with(std::function<void(std::string const&)> on_open)
    {
        // The opener stays in app.opener after this method returns, so on_open, a parameter, is
        // captured by copy.
        app.opener = [&, on_open](std::string const& url) -> Expected<void, std::string> {
            {
                // The inner block releases the lock before on_open runs, so a test's callback is
                // never called with m_mutex held.
                std::lock_guard lock(m_mutex);
                opened.push_back(url);
            }
            on_open(url);
            return {};
        };
        return run_task(app, sign_in(app, service->origin()));
    }

    std::string state_of(std::string const& url)
    {
        // If the address had no "?", find would give npos, and npos + 1 wraps to 0, so the whole
        // string would be read as the query.
        return query_value(url.substr(url.find('?') + 1), "state").value();
    }

    StandInService* service = nullptr;
    ScriptedApplication app;
    Browser browser;
    std::mutex m_mutex;
    std::vector<std::string> opened;
};

TEST_F(SignInTest, SignsInThroughTheBrowserAndKeepsTheTokens)
{
    service->settings({{"authorize", "approve"}});
    auto result = sign_in_with([&](std::string const& url) { browser.follow(url); });
    ASSERT_TRUE(result) << result.error().message;

    // reply() joins the browser thread, so the page has been received in full before it is
    // compared.
    auto callback = browser.reply("callback");
    EXPECT_EQ(callback.status, 200);
    EXPECT_EQ(callback.body, signed_in_page());

    ASSERT_EQ(opened.size(), 1u);
    auto const& url = opened[0];
    auto query = url.substr(url.find('?') + 1);
    // The three checks pin the order of the parameters as well as their values. The port changes
    // from run to run, so the second match stops at the encoded colon, %3A, just before it.
    EXPECT_TRUE(url.starts_with(service->origin() + "/desktop/authorize?response_type=code&client_id=quorva-jyx-desktop&"
                                                    "code_challenge="));
    EXPECT_NE(query.find("&code_challenge_method=S256&redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos);
    EXPECT_TRUE(query.ends_with("&platform=windows"));
    EXPECT_EQ(state_of(url).size(), 22u);
    // An S256 challenge is a SHA-256 digest of 32 bytes, which takes 43 characters in base64url
    // without padding.
    EXPECT_EQ(query_value(query, "code_challenge")->size(), 43u);
    EXPECT_EQ(query_value(query, "device_name"), device_name());

    auto exchange = service->requests_to("/api/v1/auth/token");
    ASSERT_EQ(exchange.size(), 1u);
    auto body = nlohmann::json::parse(std::string(exchange[0]["bodyText"]));
    EXPECT_EQ(body["grantType"], "authorization_code");
    // The exchange must repeat the redirect address of the authorize request exactly, port
    // included.
    EXPECT_EQ(body["redirectUri"], query_value(query, "redirect_uri"));
    EXPECT_EQ(std::string(body["codeVerifier"]).size(), 86u);
    // Computes the challenge again from the verifier in the exchange. This ties the two requests
    // together: a verifier from another attempt would have the right length and still fail here.
    EXPECT_EQ(code_challenge(std::string(body["codeVerifier"])), query_value(query, "code_challenge"));

    EXPECT_TRUE(app.credentials->peek(service->origin()).has_value());
    auto me = run_task(app, api_request(app, "GET", "/api/v1/me", std::nullopt));
    ASSERT_TRUE(me) << me.error().message;
    // A successful request alone could also come from refreshing with the stored token; the empty
    // refresh log rules that out.
    EXPECT_EQ(service->requests_to("/api/v1/auth/refresh").size(), 0u) << "the access token of the sign-in is used";
}

TEST_F(SignInTest, ACancelledSignInAnswersTheErrorWord)
{
    service->settings({{"authorize", "deny"}});
    auto result = sign_in_with([&](std::string const& url) { browser.follow(url); });
    ASSERT_FALSE(result);
    // This is the same answer the "declined" case of ChecksTheCallbackInOrder expects for
    // error=access_denied in the callback.
    EXPECT_EQ(result.error(), app_error("access_denied", "Sign-in was cancelled.", 403));
    EXPECT_FALSE(app.credentials->peek(service->origin()));
}

TEST_F(SignInTest, OtherRequestsGetA404UntilTheCallbackComes)
{
    std::string state;
    auto result = sign_in_with([&](std::string const& url) {
        state = state_of(url);
        // The two paths are loaded one after the other, so the callback is reached only if the
        // listener goes on after answering the icon request.
        browser.visit(url, {"/favicon.ico", "/callback?error=other&state=" + state});
    });
    ASSERT_FALSE(result);
    // An error word without a message of its own is passed on as the code, with the general text
    // "Sign-in failed."
    EXPECT_EQ(result.error(), app_error("other", "Sign-in failed.", 403));
    auto icon = browser.reply("/favicon.ico");
    EXPECT_EQ(icon.status, 404);
    EXPECT_TRUE(icon.body.empty());
}

// The cases fix the order state, error, code. "no state" also carries an error and still gets the
// state answer, so the state is compared first. "no code" has a matching state and no error, which
// leaves the missing code as the reason. In the last case an error parameter that is present but
// empty still counts as a failure, with "" as its code, and the state has to match after decoding.
TEST_F(SignInTest, ChecksTheCallbackInOrder)
{
    struct Case {
        char const* name;
        std::function<std::string(std::string const& state)> target;
        AppError error;
    } const cases[] = {
        {"no state", [](auto&) { return "/callback?error=access_denied"; },
         app_error("state", "Sign-in didn't match. Try again.")},
        {"other state", [](auto& state) { return "/callback?code=0123456789abcdef&state=" + state + "x"; },
         app_error("state", "Sign-in didn't match. Try again.")},
        {"declined", [](auto& state) { return "/callback?error=access_denied&state=" + state; },
         app_error("access_denied", "Sign-in was cancelled.", 403)},
        {"no code", [](auto& state) { return "/callback?state=" + state; },
         app_error("callback", "No sign-in code came back.")},
        {"encoded state, empty error", [](auto& state) { return "/callback?state=" + form_encode(state) + "&error="; },
         app_error("", "Sign-in failed.", 403)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new browser for each case keeps the replies of the cases apart and joins its threads
        // at the end of each turn.
        Browser local;
        std::string target;
        auto result = sign_in_with([&](std::string const& url) {
            // The state is made anew by each sign-in, so the target is built inside the opener. It
            // is kept outside because the same string is the key for looking up the reply below.
            target = c.target(state_of(url));
            local.visit(url, {target});
        });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(local.reply(target).body, signed_in_page()) << "the page comes before any check";
    }
}

TEST_F(SignInTest, AnAccessTokenTooLongToSendIsRefusedAndNothingStored)
{
    service->settings({{"authorize", "approve"}});
    // The fault replaces the service's answer to the exchange. Going by the limit of 8000 in the
    // message, the token has 8001 bytes, one more than is allowed.
    service->fault({{"path", "/api/v1/auth/token"},
                    {"status", 200},
                    {"body", {{"accessToken", std::string(access_token_limit + 1, 'a')}, {"expiresIn", 3600},
                              {"refreshToken", "r"}}}});
    auto result = sign_in_with([&](std::string const& url) { browser.follow(url); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              app_error("bad_response", "The server's access token is too long to be sent (over 8000 bytes)."));
    // The answer held a refresh token too. It must not be stored, or a later restore would find a
    // session whose sign-in was reported as failed.
    EXPECT_FALSE(app.credentials->peek(service->origin()).has_value());
    EXPECT_EQ(run_task(app, copy_server_origin(app)), "") << "still signed out";
}

TEST_F(SignInTest, ARefusedExchangeKeepsTheSecretsOutOfTheAnswer)
{
    std::string state;
    auto result = sign_in_with([&](std::string const& url) {
        state = state_of(url);
        // The state matches and a code is present, so the callback passes the local checks and the
        // service is the one that refuses the code.
        browser.visit(url, {"/callback?code=codethatisnotknown&state=" + state});
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().status, 400);
    EXPECT_EQ(result.error().code, "invalid_grant");
    EXPECT_EQ(result.error().message.find("codethatisnotknown"), std::string::npos);
}

TEST_F(SignInTest, TheBrowsersFailureIsAnsweredWithoutTheAddress)
{
    std::string state;
    app.opener = [&](std::string const& url) -> Expected<void, std::string> {
        state = state_of(url);
        // The opener puts the whole address into its message, as a real one might. The command has
        // to cut it, because the address carries the state.
        return unexpected("Failed to open “" + url + "”");
    };
    auto result = run_task(app, sign_in(app, service->origin()));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "browser");
    // Shows that the opener ran and that the search below looks for a complete state.
    ASSERT_EQ(state.size(), 22u);
    EXPECT_EQ(result.error().message.find(state), std::string::npos) << result.error().message;
    EXPECT_TRUE(result.error().message.starts_with("Failed to open")) << result.error().message;
}

TEST_F(SignInTest, GivesUpAfterTheWaitAndReleasesThePort)
{
    std::string redirect;
    app.opener = [&](std::string const& url) -> Expected<void, std::string> {
        std::lock_guard lock(m_mutex);
        redirect = query_value(url.substr(url.find('?') + 1), "redirect_uri").value();
        return {};
    };
    // The command runs on the application's runtime and answers through a promise, which leaves
    // this thread free to move the clock. The coroutine refers to locals of this test, so the test
    // must not go on to its end before the answer is there.
    std::promise<Result<void>> done;
    auto answer = done.get_future();
    asio::co_spawn(app.runtime().context(),
                   [&]() -> asio::awaitable<void> { done.set_value(co_await sign_in(app, service->origin())); },
                   asio::detached);
    // The wait runs on the injected clock: move it past the limit until the command gives up.
    while (answer.wait_for(10ms) != std::future_status::ready)
        app.fake.fake_clock.advance(301s);
    auto result = answer.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), app_error("timeout", "Sign-in timed out. Try again."));
    // plain_request leaves the status at 0 when it can't connect, so 0 means the port was closed;
    // a listener still there would have answered with some status.
    EXPECT_EQ(plain_request("GET", redirect).status, 0) << "nobody listens any more";
}

TEST_F(SignInTest, QuittingEndsTheWaitForTheBrowserAtOnce)
{
    // Hands the callback address from the runtime's thread to the test and shows at the same time
    // that the opener was called. A promise takes one value, so the opener may run only once.
    std::promise<std::string> opened_at;
    app.opener = [&](std::string const& url) -> Expected<void, std::string> {
        opened_at.set_value(query_value(url.substr(url.find('?') + 1), "redirect_uri").value());
        return {};
    };
    asio::co_spawn(app.runtime().context(), sign_in(app, service->origin()), asio::detached);
    auto redirect = opened_at.get_future().get();
    // Answered, so the wait has begun.
    ASSERT_EQ(plain_request("GET", redirect.substr(0, redirect.find("/callback")) + "/favicon.ico").status, 404);
    // The browser never comes back and the clock stands still: only quitting ends the wait.
    auto stopped = std::async(std::launch::async, [&] { app.runtime().stop(); });
    // These are 20 seconds of real time, ample for a loaded machine, while the fake clock doesn't
    // move and so can't end the sign-in's own wait.
    bool at_once = stopped.wait_for(20s) == std::future_status::ready;
    // The future of std::async blocks in its destructor until stop() returns, so a stop that hangs
    // would hang the test instead of failing it.
    while (stopped.wait_for(10ms) != std::future_status::ready)
        app.fake.fake_clock.advance(301s);   // so that a failure ends too
    EXPECT_TRUE(at_once) << "the runtime waited for the browser";
    EXPECT_EQ(plain_request("GET", redirect).status, 0) << "nobody listens any more";
}

TEST_F(SignInTest, AConnectionThatSendsNothingIsAnswered404AndTheWaitGoesOn)
{
    service->settings({{"authorize", "approve"}});
    auto result = sign_in_with([&](std::string const& url) {
        auto redirect = query_value(url.substr(url.find('?') + 1), "redirect_uri").value();
        int port = std::stoi(redirect.substr(redirect.rfind(':') + 1));
        // A silent connection first; the listener answers it after its receive limit.
        int silent = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // The connection is complete before the browser starts, so it stands ahead of the
        // browser's callback in the listener's queue.
        ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        browser.follow(url);
        // recv blocks until the listener answers. It gets a thread of its own so that the opener
        // can return and the command can begin to listen.
        std::thread([silent] {
            std::string received(256, '\0');
            auto length = ::recv(silent, received.data(), received.size(), 0);
            // recv gives -1 on failure, which would turn into a huge length for the string;
            // anything not above 0 is read as an empty answer and fails the comparison.
            EXPECT_EQ(std::string(received.data(), length > 0 ? length : 0), not_found_answer());
            ::close(silent);
        }).detach();
    });
    ASSERT_TRUE(result) << result.error().message;
}

TEST_F(SignInTest, RefusesABadServerBeforeAnythingElse)
{
    // Plain http is refused for this host, while the other tests sign in over http on the loopback
    // address. No opener is set, so an attempt to open a browser would reach the fake and show in
    // opened_externally.
    auto result = run_task(app, sign_in(app, "http://example.com"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), app_error("bad_server", "The server must use https."));
    EXPECT_TRUE(app.fake.opened_externally.empty());
}

// Starts its tests from a session put in place directly, so that sign-out, restore and the idle
// lock don't depend on the browser part of a sign-in.
class SignOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = StandInService::shared();
        if (!service)
            GTEST_SKIP() << "the stand-in web service needs node and `npm ci` in tests/service";
        service->reset();
    }
    // Gets real tokens from the service but files them under the given origin, which may be
    // another server. AnUnreachableServerStillEndsTheSession uses this to pair a held session with
    // a port where nothing answers.
    void signed_in(std::string const& origin)
    {
        auto tokens = service->sign_in();
        app.credentials->put(origin, tokens["refreshToken"]);
        refresh_token = tokens["refreshToken"];
        // The values are passed as parameters and not captured: a coroutine copies its parameters
        // into its own frame, whereas captures live in the lambda object, a temporary that ends
        // with this statement.
        run_task(app, [](ScriptedApplication& app, std::string origin, std::string access) -> asio::awaitable<void> {
            auto session = co_await app.auth().lock();
            session->server_origin = origin;
            // The hour is counted on the application's clock, the one the tests move, and not in
            // real time.
            session->access = AccessToken {access, app.clock().now() + 1h};
        }(app, origin, tokens["accessToken"]));
    }
    // Opens `labels`; the windows `guarded` names hold their closes, as the
    // shell does for a page that listens for "close-requested" (and, with
    // `tell`, are handed the request).
    void open_guarded(std::initializer_list<char const*> labels, std::function<bool(std::string const&)> guarded, bool tell)
    {
        auto& windows = app.fake.fake_windows;
        for (auto label : labels)
            ASSERT_TRUE(windows.open(WindowSpec {label, "index.html"}));
        // The program's own handler sees each event first, then the guard vetoes the close. A
        // guarded window therefore stays until something destroys it, and with `tell` false its
        // page hears nothing.
        windows.on_event = [this, &windows, guarded = std::move(guarded), tell](WindowEvent& event) {
            qj::on_window_event(app, event);
            if (event.kind == WindowEventKind::CloseRequested && guarded(event.label)) {
                event.prevent_close = true;
                if (tell)
                    windows.emit("close-requested", nullptr, event.label);
            }
        };
    }
    // Copies the session while its lock is held and releases the lock on return, so the tests can
    // look at it without blocking later commands.
    qj::Session copy_session()
    {
        return run_task(app, [](ScriptedApplication& app) -> asio::awaitable<qj::Session> {
            co_return *(co_await app.auth().lock());
        }(app));
    }

    StandInService* service = nullptr;
    ScriptedApplication app;
    // The refresh token from the latest signed_in(), kept because sign-out removes it from the
    // store and the tests still compare it with the revoke request.
    std::string refresh_token;
};

TEST_F(SignOutTest, RevokesDeletesAndClears)
{
    signed_in(service->origin());
    // A credential of a second server, which has to survive: sign-out removes the entry of its own
    // origin, not the whole store.
    app.credentials->put("https://other.example", "other-token");
    // The folder has to exist beforehand, or its absence after the sign-out would prove nothing.
    ASSERT_TRUE(ensure_process_temp_dir());
    EXPECT_TRUE(run_task(app, sign_out_session(app)));

    auto revokes = service->requests_to("/api/v1/auth/revoke");
    ASSERT_EQ(revokes.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(std::string(revokes[0]["bodyText"])), (nlohmann::json {{"refreshToken", refresh_token}}));
    // The refresh token in the body identifies the session by itself, so the revoke must not
    // depend on an access token that may have expired.
    EXPECT_FALSE(revokes[0]["headers"].contains("authorization"));
    EXPECT_FALSE(app.credentials->peek(service->origin()));
    EXPECT_EQ(app.credentials->peek("https://other.example"), "other-token");
    auto session = copy_session();
    EXPECT_TRUE(session.server_origin.empty());
    EXPECT_FALSE(session.access);
    EXPECT_FALSE(std::filesystem::exists(process_temp_dir()));
    // The revoked token is of no more use at the service.
    EXPECT_EQ(plain_request("POST", service->url() + "/api/v1/auth/refresh",
                            nlohmann::json {{"refreshToken", refresh_token}}.dump())
                  .status,
              400);
}

TEST_F(SignOutTest, SignedOutOrWithoutATokenNothingIsSent)
{
    ASSERT_TRUE(ensure_process_temp_dir());
    EXPECT_TRUE(run_task(app, sign_out_session(app)));
    EXPECT_FALSE(std::filesystem::exists(process_temp_dir()));
    // With no session there is no origin to delete a credential for, yet the temporary folder is
    // cleared all the same.
    EXPECT_EQ(app.credentials->removals(), 0);

    signed_in(service->origin());
    // From here on the store fails. The refresh token can't be read, so there is nothing to send
    // for revoking, but the session in memory is still cleared and the failure is reported.
    // removals() counts attempts, including this failed one.
    app.credentials->fail_with("Platform secure storage is locked.");
    auto signed_out = run_task(app, sign_out_session(app));
    ASSERT_FALSE(signed_out) << "a token that stays stored is no silent success";
    EXPECT_EQ(signed_out.error(), app_error("keychain", "Platform secure storage is locked."));
    EXPECT_TRUE(service->requests_to("/api/v1/auth/revoke").empty());
    EXPECT_EQ(app.credentials->removals(), 1) << "the deletion is still attempted";
    EXPECT_TRUE(copy_session().server_origin.empty());
}

TEST_F(SignOutTest, ASignOutWhoseTokenStayedIsNeverRestored)
{
    signed_in(service->origin());
    app.credentials->fail_with("Platform secure storage is locked.");
    ASSERT_FALSE(run_task(app, sign_out_session(app)));

    // The next start, the keyring unlocked again: the session stays signed
    // out, and the token still stored is revoked and removed now.
    app.credentials->fail_with(std::nullopt);
    // The stored token is still valid at the service, so a plain restore would succeed. The answer
    // false shows that the failed sign-out is remembered, and the restore finishes it by revoking
    // once and deleting the entry.
    EXPECT_EQ(run_task(app, auth_restore(app, service->origin())).value(), false);
    EXPECT_FALSE(app.credentials->peek(service->origin()));
    auto revokes = service->requests_to("/api/v1/auth/revoke");
    ASSERT_EQ(revokes.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(std::string(revokes[0]["bodyText"])), (nlohmann::json {{"refreshToken", refresh_token}}));
    EXPECT_TRUE(copy_session().server_origin.empty());

    // Signing in anew settles it: that session is restored as usual.
    auto tokens = service->sign_in();
    // Stores the tokens as a completed sign-in does, with the session lock held during the call.
    // The arguments are again parameters, so that they live in the coroutine's frame.
    auto stored = run_task(app, [](ScriptedApplication& app, std::string origin, TokenResponse tokens) -> asio::awaitable<Result<void>> {
        auto session = co_await app.auth().lock();
        co_return co_await store_tokens(app, session, origin, std::move(tokens));
    }(app, service->origin(), TokenResponse {tokens["accessToken"], 3600, tokens["refreshToken"]}));
    ASSERT_TRUE(stored) << stored.error().message;
    EXPECT_EQ(run_task(app, auth_restore(app, service->origin())).value(), true);
}

TEST_F(SignOutTest, AnUnreachableServerStillEndsTheSession)
{
    // A port where nobody listens.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address asks for port 0, which makes the system choose a free one. getsockname
    // reads the choice back, and after the close nothing listens there.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    std::string origin = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    signed_in(origin);
    // The revoke can't be delivered, and sign-out still answers success: ending the session on
    // this machine doesn't wait for the server's consent.
    EXPECT_TRUE(run_task(app, sign_out_session(app)));
    EXPECT_FALSE(app.credentials->peek(origin));
    EXPECT_TRUE(copy_session().server_origin.empty());
    EXPECT_EQ(run_task(app, api_request(app, "GET", "/api/v1/me", std::nullopt)).error().code, "signed_out");
}

TEST_F(SignOutTest, RestoreResumesFromTheStoredToken)
{
    auto tokens = service->sign_in();
    app.credentials->put(service->origin(), tokens["refreshToken"]);
    // A trailing "/" and a written default port name the same entry.
    auto port_written = service->origin() + "/";
    auto restored = run_task(app, auth_restore(app, port_written));
    ASSERT_TRUE(restored) << restored.error().message;
    EXPECT_TRUE(*restored);
    // The session holds the origin without the trailing "/", the form under which the credential
    // was stored. Keeping the written form would make later lookups miss the entry.
    EXPECT_EQ(copy_session().server_origin, service->origin());
    EXPECT_TRUE(copy_session().access);
    EXPECT_TRUE(run_task(app, api_request(app, "GET", "/api/v1/me", std::nullopt)));
}

TEST_F(SignOutTest, RestoreAnswersFalseWithoutAUsableToken)
{
    auto nothing = run_task(app, auth_restore(app, service->origin()));
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(*nothing);
    EXPECT_TRUE(copy_session().server_origin.empty()) << "not touched";
    // Without a stored token the restore answers before it sends anything.
    EXPECT_TRUE(service->log().empty());

    // The service refuses this token, so the entry is deleted. Unlike the case above, the session
    // now names the server, though without an access token, so the two false answers leave
    // different states behind.
    app.credentials->put(service->origin(), "qjr_not_a_token_the_service_knows");
    auto refused = run_task(app, auth_restore(app, service->origin()));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused);
    EXPECT_FALSE(app.credentials->peek(service->origin()));
    auto session = copy_session();
    EXPECT_EQ(session.server_origin, service->origin());
    EXPECT_FALSE(session.access);
}

TEST_F(SignOutTest, RestoreForAnotherServerDropsTheHeldToken)
{
    // The held access token belongs to the first server and must not be sent to another, so it is
    // dropped even though the restore then fails. A network failure says nothing about the stored
    // token, which is why that one is kept.
    signed_in(service->origin());
    std::string other = "http://localhost:1";
    app.credentials->put(other, "qjr_some_token_for_the_other_server");
    auto restored = run_task(app, auth_restore(app, other));
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().code, "network");
    auto session = copy_session();
    EXPECT_EQ(session.server_origin, other);
    EXPECT_FALSE(session.access);
    EXPECT_EQ(app.credentials->peek(other), "qjr_some_token_for_the_other_server") << "kept for a later try";

    // An address without a scheme is refused as such, and a store that can't be read is an error,
    // not the false that means no session.
    EXPECT_EQ(run_task(app, auth_restore(app, "localhost:8080")).error().code, "bad_server");
    app.credentials->fail_with("Couldn't access platform secure storage: no bus");
    EXPECT_EQ(run_task(app, auth_restore(app, other)).error().code, "keychain");
}

// Runs the idle lock while the UI thread works, as the event loop would.
template <typename Task>
void run_idle_lock(ScriptedApplication& app, Task task, std::function<void()> each_turn = {})
{
    // The promise lives on this stack and the coroutine refers to it, so the function must not
    // return before it is fulfilled.
    std::promise<void> promise;
    auto done = promise.get_future();
    asio::co_spawn(
        app.runtime().context(),
        [&promise, task = std::move(task)]() mutable -> asio::awaitable<void> {
            co_await std::move(task);
            promise.set_value();
        },
        asio::detached);
    // Window work posted by the task runs only when this thread drains the queue. Blocking on the
    // future without draining could leave both sides waiting for each other. each_turn runs after
    // the drain, at most about every 5 milliseconds.
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        app.fake.fake_ui.drain();
        if (each_turn)
            each_turn();
    }
    // Picks up work that was posted between the last turn and the end of the task.
    app.fake.fake_ui.drain();
}

TEST_F(SignOutTest, IdleLockClosesOtherWindowsAndTellsThePages)
{
    for (auto label : {"main", "case-m1", "item-m1-fact-f1", "prefs"})
        ASSERT_TRUE(app.fake.fake_windows.open(WindowSpec {label, "index.html"}));
    // Forgets the records of opening the windows, so that the lists compared below start empty.
    app.fake.fake_windows.operations.clear();

    run_idle_lock(app, lock_idle(app));   // signed out: nothing happens
    EXPECT_TRUE(app.fake.fake_windows.operations.empty());
    EXPECT_TRUE(app.fake.fake_windows.emitted.empty());

    signed_in(service->origin());
    // Goes through the command table, as a call from a page does, and so also checks the reply the
    // page receives. The calling window, case-m1, is closed like the others; just main stays.
    auto command = server_commands().tasks.at("lock_idle");
    Reply reply {false, ""};
    auto task = command(app, CommandCall {"lock_idle", nlohmann::json::object(), "case-m1"});
    // Keeps the task in the wrapper's frame and writes its result to reply, which outlives the run
    // because run_idle_lock blocks until the end.
    run_idle_lock(app, [](asio::awaitable<Reply> task, Reply& reply) -> asio::awaitable<void> {
        reply = co_await std::move(task);
    }(std::move(task), reply));
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json_text, "null");
    EXPECT_EQ(app.fake.fake_windows.operations,
              (std::vector<std::string> {"close case-m1", "close item-m1-fact-f1", "close prefs", "show main", "focus main"}));
    ASSERT_EQ(app.fake.fake_windows.emitted.size(), 1u);
    EXPECT_EQ(app.fake.fake_windows.emitted[0].event, "signed-out-idle");
    EXPECT_TRUE(app.fake.fake_windows.emitted[0].payload.is_null());
    // No target is set: the message isn't addressed to a single window.
    EXPECT_FALSE(app.fake.fake_windows.emitted[0].target);
    EXPECT_TRUE(copy_session().server_origin.empty());
    EXPECT_EQ(service->requests_to("/api/v1/auth/revoke").size(), 1u);
}

TEST_F(SignOutTest, IdleLockWaitsForGuardedWindowsBeforeItSignsOut)
{
    auto& windows = app.fake.fake_windows;
    // The two document windows' pages hold their closes.
    open_guarded({"main", "case-m1", "item-m1-document-d1", "item-m1-document-d2"},
                 [](std::string const& label) { return label.starts_with("item-m1-document-"); }, true);
    signed_in(service->origin());
    windows.operations.clear();

    // d1's page sends its save and destroys its window on the third turn; d2's
    // page never answers, so the lock destroys it once the wait has run out.
    int turns = 0;
    // 99 is a count the test can't reach, so the check for 0 below also fails if the third turn
    // never found the window.
    size_t revokes_when_d1_closed = 99;
    run_idle_lock(app, lock_idle(app), [&] {
        ++turns;
        if (turns == 3 && windows.exists("item-m1-document-d1")) {
            revokes_when_d1_closed = service->requests_to("/api/v1/auth/revoke").size();
            windows.destroy("item-m1-document-d1");
        }
        // From the sixth turn on, each turn moves the clock by the full wait. Until then it stands
        // still, so d1 closes in time on turn three and d2 is the one that runs into the limit.
        if (turns > 5)
            app.fake.fake_clock.advance(idle_close_wait);
    });

    EXPECT_EQ(revokes_when_d1_closed, 0u) << "still signed in while the window flushed";
    auto held = std::count_if(windows.emitted.begin(), windows.emitted.end(),
                              [](auto const& emitted) { return emitted.event == "close-requested"; });
    // One request for each document window; main and case-m1 aren't guarded and get none.
    EXPECT_EQ(held, 2);
    // case-m1 closes at once. main is brought to the front before the guarded windows are asked,
    // so a window remains visible while they flush. The first destroy is this test's own for d1,
    // the second is the lock's for d2, and main is shown again at the end.
    EXPECT_EQ(windows.operations,
              (std::vector<std::string> {"close case-m1", "unminimize main", "show main", "focus main",
                                         "close item-m1-document-d1", "close item-m1-document-d2",
                                         "destroy item-m1-document-d1", "destroy item-m1-document-d2", "show main",
                                         "focus main"}));
    EXPECT_EQ(windows.labels(), (std::vector<std::string> {"main"}));
    EXPECT_EQ(windows.emitted.back().event, "signed-out-idle");
    EXPECT_TRUE(copy_session().server_origin.empty());
}

TEST_F(SignOutTest, SignOutClosesEveryOtherWindowFirstAndLeavesTheOneThatAsked)
{
    auto& windows = app.fake.fake_windows;
    // The paper's window holds its close while it sends its text.
    open_guarded({"main", "case-m1", "case-m2", "item-m1-document-d1"},
                 [](std::string const& label) { return label == "item-m1-document-d1"; }, false);
    // The paper's window is held without a message to its page, which keeps the emitted list empty
    // for the last check of this test.
    signed_in(service->origin());
    windows.operations.clear();

    auto command = server_commands().tasks.at("auth_sign_out");
    Reply reply {false, ""};
    auto task = command(app, CommandCall {"auth_sign_out", nlohmann::json::object(), "case-m1"});
    int turns = 0;
    // Starts at a value that can't occur, so a third turn that misses the window fails the check
    // for 0.
    size_t revokes_when_paper_closed = 99;
    run_idle_lock(app, [](asio::awaitable<Reply> task, Reply& reply) -> asio::awaitable<void> {
        reply = co_await std::move(task);
    }(std::move(task), reply), [&] {
        if (++turns == 3 && windows.exists("item-m1-document-d1")) {
            revokes_when_paper_closed = service->requests_to("/api/v1/auth/revoke").size();
            windows.destroy("item-m1-document-d1");
        }
    });

    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(revokes_when_paper_closed, 0u) << "still signed in while the paper's window flushed";
    // The window that asked stays open next to main, in contrast to the idle lock, which closes
    // its caller too.
    EXPECT_EQ(windows.labels(), (std::vector<std::string> {"main", "case-m1"}));
    EXPECT_TRUE(copy_session().server_origin.empty());
    EXPECT_EQ(service->requests_to("/api/v1/auth/revoke").size(), 1u);
    EXPECT_TRUE(windows.emitted.empty()) << "no idle-lock message";
}

}
}
