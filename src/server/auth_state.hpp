#pragma once

#include "framework/async_mutex.hpp"
#include "framework/ports.hpp"
#include "server/credential_store.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace qj {

// The access token and the moment it expires, on the clock that keeps
// counting through suspend: they exist together or not at all.
struct AccessToken {
    std::string token;
    Clock::time_point expires {};
};

// What the session lock protects. An empty origin means signed out.
struct Session {
    std::string server_origin;
    std::optional<AccessToken> access;
};

using SessionLock = Locked<Session>;

// The time limits of the session's work, in one place so tests can scale
// them down.
struct SessionTiming {
    std::chrono::milliseconds request_limit = std::chrono::seconds(120);   // a whole exchange with the service
    std::chrono::milliseconds sign_in_wait = std::chrono::seconds(300);    // the browser's callback
    std::chrono::milliseconds accept_poll = std::chrono::milliseconds(100);
    std::chrono::milliseconds callback_receive = std::chrono::seconds(5);   // one loopback request
};

// The session with the web service: the only managed value of the shell,
// created empty at start-up. Nothing reads or writes the Session without
// holding the session lock.
class AuthState {
public:
    // The refresh tokens go to the Secret Service.
    AuthState();
    explicit AuthState(std::unique_ptr<CredentialStore> credentials, SessionTiming timing = {});
    AuthState(AuthState const&) = delete;
    AuthState& operator=(AuthState const&) = delete;

    // Waits for the session lock, first come first served.
    asio::awaitable<SessionLock> lock()
    {
        auto guard = co_await m_mutex.lock();
        co_return SessionLock(std::move(guard), m_session);
    }

    // The session lock when it is free and nobody waits for it, at once and
    // from any thread; nothing otherwise.
    std::optional<SessionLock> try_lock()
    {
        auto guard = m_mutex.try_lock();
        if (!guard.owns_lock())
            return std::nullopt;
        return SessionLock(std::move(guard), m_session);
    }

    // Replaces the store and the limits; only before the session is first
    // used (tests give it an in-memory store and short limits).
    void reconfigure(std::unique_ptr<CredentialStore> credentials, SessionTiming timing)
    {
        m_credentials = std::move(credentials);
        m_timing = timing;
    }

    CredentialStore& credentials() { return *m_credentials; }
    SessionTiming const& timing() const { return m_timing; }

private:
    AsyncMutex m_mutex;
    Session m_session;
    std::unique_ptr<CredentialStore> m_credentials;
    SessionTiming m_timing;
};

}
