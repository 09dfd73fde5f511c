#include "server/session.hpp"

namespace qj {

AuthState::AuthState() : AuthState(secret_service_store()) {}

AuthState::AuthState(std::unique_ptr<CredentialStore> credentials, SessionTiming timing)
    : m_credentials(std::move(credentials))
    , m_timing(timing)
{
}

asio::awaitable<std::string> copy_server_origin(Application& application)
{
    auto session = co_await application.state().get<AuthState>().lock();
    co_return session->server_origin;
}

}
