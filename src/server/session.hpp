#pragma once

// CONTEXT: src/server is the session with the web service: AuthState under its
// asynchronous mutex, token refresh, the credential-store entry, the HTTP
// client's authorized send and failure mapping, browser sign-in, sign-out,
// restore, and the commands api_request, api_meta and api_fetch_file.
// Tests: tests/unit/server/.

#include "framework/application.hpp"
#include "server/auth_state.hpp"

#include <asio/awaitable.hpp>

#include <string>

namespace qj {

// The session's server origin, copied under the session lock and released at
// once (empty while signed out).
asio::awaitable<std::string> copy_server_origin(Application& application);

}
