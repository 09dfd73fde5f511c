#pragma once

// CONTEXT: src/server is the session with the web service: AuthState under its
// asynchronous mutex, token refresh, the credential-store entry, the HTTP
// client's authorized send and failure mapping, browser sign-in, sign-out,
// restore, and the commands api_request, api_meta and api_fetch_file. It
// builds on src/framework (the HTTP client, the async mutex, the ports, the error
// value, the temp folder). The session lock is held for
// session work only, never while an API request travels. Tests:
// tests/unit/server/ (against the stand-in web service of tests/service/).

#include "framework/application.hpp"
#include "framework/app_error.hpp"
#include "server/auth_state.hpp"

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qj {

// The session's server origin, copied under the session lock and released at
// once (empty while signed out).
asio::awaitable<std::string> copy_server_origin(Application& application);

// The reply of the token and refresh calls, as far as the shell reads it.
struct TokenResponse {
    std::string access_token;
    uint64_t expires_in = 0;   // seconds
    std::string refresh_token;
};

// Exactly one JSON object (white space around it allowed) with the three keys
// of the right types; other keys are ignored, a repeated key is refused.
std::optional<TokenResponse> decode_token_response(std::string_view text);

// POST of `body` to origin + path, without authorization. Errors: "network",
// the reply's own (server_error), "bad_response".
[[nodiscard]] asio::awaitable<Result<TokenResponse>> post_token(Application& application, std::string origin,
                                                                std::string path, nlohmann::json body);

// Writes the refresh token to the credential store, then sets the origin and
// the access token with its expiry. On a store failure nothing changes.
[[nodiscard]] asio::awaitable<Result<void>> store_tokens(Application& application, SessionLock& session,
                                                         std::string origin, TokenResponse tokens);

// Reads the stored refresh token and exchanges it for new tokens, the lock
// held throughout. A refused refresh (400, 401) deletes the stored token,
// drops the access token and answers 401 "signed_out".
[[nodiscard]] asio::awaitable<Result<void>> refresh_session(Application& application, SessionLock& session,
                                                            std::string origin);

// The sign-out core: clears the session, removes the temp folder, revokes
// and deletes the stored refresh token. Never fails.
asio::awaitable<void> sign_out_session(Application& application);

AppError signed_out_error();

// The refresh-token entry of a server origin, under the application
// identifier. The limits are checked before the store is called.
[[nodiscard]] Result<std::optional<std::string>> credential_get(Application& application, std::string const& origin);
[[nodiscard]] Result<void> credential_set(Application& application, std::string const& origin,
                                          std::string const& token);
void credential_delete(Application& application, std::string const& origin);

// The same, run on the runtime's blocking pool (the store makes D-Bus calls).
asio::awaitable<Result<std::optional<std::string>>> read_credential(Application& application, std::string origin);
asio::awaitable<Result<void>> write_credential(Application& application, std::string origin, std::string token);
asio::awaitable<void> delete_credential(Application& application, std::string origin);

}
