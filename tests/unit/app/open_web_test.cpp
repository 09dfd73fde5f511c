/*
 * Checks which address is handed to the system's opener for a path, and which paths are refused
 * before it is called. The tests run the coroutine on the application's runtime and wait for its
 * result, while the fake application records each address opened. The session's origin, changed
 * between calls, decides where the path leads.
 */
#include "fakes/fake_application.hpp"
#include "app/open_web.hpp"
#include "server/auth_state.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

namespace qj {
namespace {

class OpenWeb : public ::testing::Test {
protected:
    // Blocks the test's thread until the coroutine ends, so the runtime's context must be run by
    // another thread. An exception from the coroutine is thrown again by get().
    Expected<void, std::string> open(std::string path)
    {
        return asio::co_spawn(application.runtime().context(), open_web(application, std::move(path)), asio::use_future)
            .get();
    }
    void sign_in_to(std::string origin)
    {
        // The lambda captures nothing and takes its data as parameters, because a coroutine's
        // frame keeps its parameters, whereas captures stay in the lambda object.
        asio::co_spawn(
            application.runtime().context(),
            [](Application& application, std::string origin) -> asio::awaitable<void> {
                auto session = co_await application.state().get<AuthState>().lock();
                session->server_origin = std::move(origin);
            }(application, std::move(origin)),
            asio::use_future)
            .get();
    }

    testing::FakeApplication application;
};

TEST_F(OpenWeb, OpensThePathOnTheDefaultOriginBeforeSignIn)
{
    ASSERT_EQ(application.config().default_server, "https://app.quorvajyx.com");
    // The path is appended as it stands: the space and the malformed escape in "/a b/%zz" come out
    // unchanged, and so do the query and fragment.
    for (auto path : {"/", "/security", "/settings/devices?tab=all#recent", "/a b/%zz"})
        ASSERT_TRUE(open(path)) << path;
    EXPECT_EQ(application.opened_externally,
              (std::vector<std::string> {"https://app.quorvajyx.com/", "https://app.quorvajyx.com/security",
                                         "https://app.quorvajyx.com/settings/devices?tab=all#recent",
                                         "https://app.quorvajyx.com/a b/%zz"}));
}

TEST_F(OpenWeb, UsesTheSessionsOriginOnceSignedInAndTheDefaultAfterSignOut)
{
    sign_in_to("http://127.0.0.1:41234");
    ASSERT_TRUE(open("/usage"));
    // An empty origin stands for being signed out, and the address falls back to the configured
    // default.
    sign_in_to("");
    ASSERT_TRUE(open("/usage"));
    EXPECT_EQ(application.opened_externally,
              (std::vector<std::string> {"http://127.0.0.1:41234/usage", "https://app.quorvajyx.com/usage"}));
}

TEST_F(OpenWeb, RefusesEverythingButAPathOfTheService)
{
    // "//evil.example/x" is the reason why a leading slash isn't enough: after a scheme or in a
    // browser, two slashes introduce a host, so the path could lead away from the service.
    for (auto path : {"", "security", "//evil.example/x", "https://evil.example/", "\\\\evil.example"}) {
        auto opened = open(path);
        ASSERT_FALSE(opened) << path;
        EXPECT_EQ(opened.error(), "Only Quorva Jyx pages can be opened.") << path;
    }
    EXPECT_TRUE(application.opened_externally.empty());
}

TEST_F(OpenWeb, AnswersTheOpenersOwnFailure)
{
    // The opener's text reaches the caller word for word, unlike a refused path, which gets the
    // fixed sentence.
    application.opener_failure = "Operation not supported";
    auto opened = open("/security");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "Operation not supported");
}

}
}
