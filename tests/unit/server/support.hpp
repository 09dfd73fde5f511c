#pragma once

// What the server tests share: an in-memory credential store, the stand-in
// web service started once per test program, a plain HTTP helper for its
// control API, an application whose system opener a test can script, and a
// way to run a task to its end from the test thread.

#include "fakes/fake_application.hpp"
#include "server/auth_state.hpp"
#include "server/credential_store.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace qj::testing {

class MemoryCredentialStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> get(std::string const& service, std::string const& account) override
    {
        std::lock_guard lock(m_mutex);
        ++m_reads;
        if (m_failure)
            return unexpected(app_error_owned(0, "keychain", *m_failure));
        auto found = m_entries.find({service, account});
        if (found == m_entries.end())
            return std::optional<std::string>();
        return std::optional<std::string>(found->second);
    }
    Result<void> set(std::string const& service, std::string const& account, std::string const& secret) override
    {
        std::lock_guard lock(m_mutex);
        ++m_writes;
        if (m_failure)
            return unexpected(app_error_owned(0, "keychain", *m_failure));
        m_entries[{service, account}] = secret;
        return {};
    }
    Result<void> remove(std::string const& service, std::string const& account) override
    {
        std::lock_guard lock(m_mutex);
        ++m_removals;
        if (m_failure)
            return unexpected(app_error_owned(0, "keychain", *m_failure));
        m_entries.erase({service, account});
        return {};
    }

    std::optional<std::string> peek(std::string const& account)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find({"com.quorvajyx.desktop", account});
        return found == m_entries.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void put(std::string const& account, std::string secret)
    {
        std::lock_guard lock(m_mutex);
        m_entries[{"com.quorvajyx.desktop", account}] = std::move(secret);
    }
    void fail_with(std::optional<std::string> message)
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(message);
    }
    int reads()
    {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }
    int writes()
    {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }
    int removals()
    {
        std::lock_guard lock(m_mutex);
        return m_removals;
    }

private:
    std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, std::string> m_entries;
    std::optional<std::string> m_failure;
    int m_reads = 0;
    int m_writes = 0;
    int m_removals = 0;
};

// A plain answer of the service, read with a bare curl handle.
struct PlainReply {
    long status = 0;
    std::string body;
    std::string location;
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};
PlainReply plain_request(std::string const& method, std::string const& url, std::string const& body = {},
                         std::string const& bearer = {});

// The stand-in web service, one process per test program (or one per
// option set), stopped at exit.
class StandInService {
public:
    // Nothing when node or the service's packages are missing.
    static StandInService* shared(std::string const& options = "");

    std::string const& url() const { return m_url; }
    std::string const& ca_path() const { return m_ca_path; }
    std::string origin() const { return m_url; }

    nlohmann::json control(std::string const& method, std::string const& path, nlohmann::json const& body = {}) const;
    void reset() const { control("POST", "/__control/reset"); }
    void fault(nlohmann::json const& rule) const { control("POST", "/__control/faults", rule); }
    void settings(nlohmann::json const& values) const { control("POST", "/__control/settings", values); }
    nlohmann::json log() const { return control("GET", "/__control/log")["entries"]; }
    // Entries of the log for one path, in order.
    std::vector<nlohmann::json> requests_to(std::string const& pathname) const;
    // Fresh tokens for the demo user, as the browser sign-in would give.
    nlohmann::json sign_in() const { return control("POST", "/__control/sign-in", nlohmann::json::object()); }

    ~StandInService();

private:
    StandInService() = default;
    int m_pid = -1;
    std::string m_url;
    std::string m_ca_path;
};

// A FakeApplication whose system opener the test scripts.
// Short limits: the tests' stand-in answers on this machine.
SessionTiming test_timing();

class ScriptedApplication final : public Application {
public:
    explicit ScriptedApplication(SessionTiming timing = test_timing());
    ~ScriptedApplication() override;

    BuiltInConfig const& config() const override { return fake.config(); }
    WindowSystem& windows() override { return fake.windows(); }
    UiThread& ui() override { return fake.ui(); }
    Runtime& runtime() override { return fake.runtime(); }
    StateStore& state() override { return fake.state(); }
    FileAccessScope& asset_scope() override { return fake.asset_scope(); }
    Clock& clock() override { return fake.clock(); }
    Random& random() override { return fake.random(); }
    Expected<void, std::string> open_external(std::string const& uri) override;
    void exit(bool restart) override { fake.exit(restart); }
    Expected<void, std::string> set_menu(MenuSpec const& menu) override { return fake.set_menu(menu); }
    void set_menu_event_handler(MenuEventHandler handler) override { fake.set_menu_event_handler(std::move(handler)); }

    FakeApplication fake;
    MemoryCredentialStore* credentials = nullptr;   // owned by the AuthState
    AuthState& auth() { return fake.state().get<AuthState>(); }

    // Called on a runtime thread with each address handed to the opener.
    std::function<Expected<void, std::string>(std::string const&)> opener;
};

// Runs a task on the application's runtime and waits for its result.
template<typename T>
T run_task(Application& application, asio::awaitable<T> task)
{
    std::promise<T> promise;
    auto future = promise.get_future();
    asio::co_spawn(
        application.runtime().context(),
        [&promise, task = std::move(task)]() mutable -> asio::awaitable<void> {
            promise.set_value(co_await std::move(task));
        },
        asio::detached);
    return future.get();
}

inline void run_task(Application& application, asio::awaitable<void> task)
{
    std::promise<void> promise;
    auto future = promise.get_future();
    asio::co_spawn(
        application.runtime().context(),
        [&promise, task = std::move(task)]() mutable -> asio::awaitable<void> {
            co_await std::move(task);
            promise.set_value();
        },
        asio::detached);
    future.get();
}

// Skips the test when the stand-in service cannot run here.
#define QJ_REQUIRE_SERVICE(variable, ...)                                                                           \
    auto* variable = ::qj::testing::StandInService::shared(__VA_ARGS__);                                            \
    if (!variable)                                                                                                  \
        GTEST_SKIP() << "the stand-in web service needs node and `npm ci` in tests/service";                        \
    variable->reset()

}
