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

// The longest access token the session takes. It goes out in every
// authorized request as "Authorization: Bearer <token>", and a header line
// over 8 KiB is refused by common web servers and proxies (nginx's 8 KiB
// buffers, Apache's 8,190-byte fields, Node's 16 KiB for all headers): a
// longer token would be stored and then fail every call with 431 until the
// next sign-in. 8,000 bytes keeps the whole line, its name included, below
// 8,190.
constexpr size_t access_token_limit = 8000;

// Exactly one JSON object (white space around it allowed) with the three keys
// of the right types; other keys are ignored, a repeated key is refused.
std::optional<TokenResponse> decode_token_response(std::string_view text);

// POST of `body` to origin + path, without authorization. Errors: "network",
// the reply's own (server_error), "bad_response" (also for an access token
// over access_token_limit).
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
// with the stored refresh token when it can be read, and deletes it. The
// origin is noted as signed out first and the note cleared once the token is
// gone, so a token that could not be removed (a locked or missing keyring)
// never restores this session at the next start. Answers the keyring's error
// when the token could not be removed; the session ends either way.
[[nodiscard]] asio::awaitable<Result<void>> sign_out_session(Application& application);

// Revokes with the stored refresh token of `origin` when it can be read,
// deletes it and clears the sign-out note; the keyring's error when it stays.
[[nodiscard]] asio::awaitable<Result<void>> revoke_and_delete(Application& application, std::string origin);

// Whether the user signed out of `origin` without its stored token being
// removed yet; and the note's upkeep.
bool signed_out_pending(Application& application, std::string const& origin);
void note_signed_out(Application& application, std::string const& origin, bool pending);

AppError signed_out_error();

// The refresh-token entry of a server origin, under the application
// identifier. The limits are checked before the store is called.
[[nodiscard]] Result<std::optional<std::string>> credential_get(Application& application, std::string const& origin);
[[nodiscard]] Result<void> credential_set(Application& application, std::string const& origin,
                                          std::string const& token);
[[nodiscard]] Result<void> credential_delete(Application& application, std::string const& origin);

// The same, run on the runtime's blocking pool (the store makes D-Bus calls).
asio::awaitable<Result<std::optional<std::string>>> read_credential(Application& application, std::string origin);
asio::awaitable<Result<void>> write_credential(Application& application, std::string origin, std::string token);
asio::awaitable<Result<void>> delete_credential(Application& application, std::string origin);

}
