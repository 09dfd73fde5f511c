/*
 * Keeps the signed-in state of one server and hands out access tokens from it. session_access
 * takes the AuthState lock, uses the held token while it has time left, and otherwise runs
 * refresh_session, which sends the stored refresh token through post_token and puts the answer in
 * place with store_tokens. The lock stays held over that whole chain, so callers arriving together
 * wait and then find the token the first one fetched. sign_out_session empties the session under
 * the same lock before it revokes and deletes the stored token. A note file, guarded by its own
 * mutex, remembers origins whose deletion is still outstanding.
 */
#include "server/session.hpp"

#include "framework/data_files.hpp"
#include "framework/json_input.hpp"
#include "framework/temp_dir.hpp"
#include "server/authorized.hpp"

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>

namespace qj {

namespace {

constexpr auto refresh_margin = std::chrono::seconds(30);

// Whether the access token is used as it stands: it has more than the
// refresh margin left.
bool usable_now(Session const& session, Clock::time_point now)
{
    // A token with a lifetime of 3600 seconds is used for just under 3570 of them; with exactly 30
    // seconds left it already counts as spent.
    return session.access && session.access->expires > now + refresh_margin;
}

// now + seconds, held at the clock's end instead of wrapping around.
Clock::time_point expiry_after(Clock::time_point now, uint64_t seconds)
{
    // The cast drops the fraction of a second, so a count below room still fits when added to now.
    // The same bound keeps the value within int64_t for the conversion below.
    auto room = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - now).count();
    if (seconds >= static_cast<uint64_t>(room))
        return Clock::time_point::max();
    return now + std::chrono::seconds(static_cast<int64_t>(seconds));
}

}

AuthState::AuthState() : AuthState(secret_service_store()) {}

// Takes ownership of the store; the timing supplies the waits sign_in uses for its callback loop.
AuthState::AuthState(std::unique_ptr<CredentialStore> credentials, SessionTiming timing)
    : m_credentials(std::move(credentials))
    , m_timing(timing)
{
}

AppError signed_out_error()
{
    return app_error("signed_out", "Signed out.", 401);
}

asio::awaitable<std::string> copy_server_origin(Application& application)
{
    auto session = co_await application.state().get<AuthState>().lock();
    co_return session->server_origin;
}

std::optional<TokenResponse> decode_token_response(std::string_view text)
{
    using nlohmann::json;
    bool repeated_key = false;
    std::set<std::string> top_keys;
    json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
        // Depth 1 means the keys of the outermost object. {"a":1,"a":2} sets the flag, while
        // {"x":{"a":1},"a":2} does not, because the inner "a" is at depth 2. Without this watch
        // the parser would quietly settle on one of the two values.
        if (event == json::parse_event_t::key && depth == 1 && !top_keys.insert(parsed.get<std::string>()).second)
            repeated_key = true;
        return true;
    };
    if (!json_nesting_within(text))
        return std::nullopt;
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next check refuses.
    json value = json::parse(text.begin(), text.end(), watch, false);
    if (value.is_discarded() || repeated_key || !value.is_object())
        return std::nullopt;
    auto access = value.find("accessToken");
    auto expires = value.find("expiresIn");
    auto refresh = value.find("refreshToken");
    // A number counts as unsigned only when written as a whole number without a sign, so -1,
    // 3600.0 and "3600" are refused and the uint64_t read below is exact.
    if (access == value.end() || !access->is_string() || refresh == value.end() || !refresh->is_string() ||
        expires == value.end() || !expires->is_number_unsigned())
        return std::nullopt;
    return TokenResponse {access->get<std::string>(), expires->get<uint64_t>(), refresh->get<std::string>()};
}

asio::awaitable<Result<TokenResponse>> post_token(Application& application, std::string origin, std::string path,
                                                  nlohmann::json body)
{
    http::Request request;
    request.method = "POST";
    request.url = origin + path;
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = body.dump();
    request.timeout = request_limit(application);
    request.body_limit = token_reply_limit;
    auto reply = co_await http_client(application).send(std::move(request));
    if (!reply)
        co_return unexpected(network_error(reply.error()));
    // The status is judged before the body, so a refusal whose body also broke off is still
    // reported with the server's own status, which refresh_session depends on to recognise 400 and
    // 401.
    if (reply->status < 200 || reply->status > 299)
        co_return unexpected(server_error(*reply));
    if (reply->body_failure)
        co_return unexpected(body_failure_error(*reply->body_failure));
    auto tokens = decode_token_response(reply->body);
    if (!tokens)
        co_return unexpected(app_error("bad_response", "error decoding response body"));
    if (tokens->access_token.size() > access_token_limit)
        co_return unexpected(app_error("bad_response", "The server's access token is too long to be sent (over 8000 bytes)."));
    co_return std::move(*tokens);
}

asio::awaitable<Result<void>> store_tokens(Application& application, SessionLock& session, std::string origin,
                                           TokenResponse tokens)
{
    // The store write comes first because it can fail; until it succeeds the session keeps its
    // earlier origin and access token.
    auto written = co_await write_credential(application, origin, std::move(tokens.refresh_token));
    if (!written)
        co_return written;
    // Signed in anew: an earlier sign-out of this server is settled.
    note_signed_out(application, origin, false);
    session->server_origin = std::move(origin);
    // The lifetime counts from this moment, after the store write. Callers may read
    // session->access without a check once this function has succeeded.
    session->access = AccessToken {std::move(tokens.access_token),
                                   expiry_after(application.clock().now(), tokens.expires_in)};
    co_return Ok {};
}

asio::awaitable<Result<void>> refresh_session(Application& application, SessionLock& session, std::string origin)
{
    auto stored = co_await read_credential(application, origin);
    if (!stored)
        co_return unexpected(std::move(stored).error());
    // A failed read was passed on above as the store's own error; a read that works but finds no
    // entry means there is nothing to refresh with.
    if (!*stored)
        co_return unexpected(signed_out_error());
    nlohmann::json body = {{"refreshToken", std::move(**stored)}};
    auto tokens = co_await post_token(application, origin, "/api/v1/auth/refresh", std::move(body));
    if (!tokens) {
        auto status = tokens.error().status;
        // Other failures, such as a lost connection or a 500, leave the stored token and the
        // session alone, so a later call can try the refresh again.
        if (status == 400 || status == 401) {
            // The service refused the refresh token: it is of no more use.
            (void)co_await delete_credential(application, origin);
            session->access.reset();
            co_return unexpected(signed_out_error());
        }
        co_return unexpected(std::move(tokens).error());
    }
    co_return co_await store_tokens(application, session, std::move(origin), std::move(*tokens));
}

asio::awaitable<Result<SessionAccess>> session_access(Application& application)
{
    // Held to the end, including the network round trip of a refresh. A second caller waits here
    // and then finds the new token, instead of spending the same refresh token again.
    auto session = co_await application.state().get<AuthState>().lock();
    if (session->server_origin.empty())
        co_return unexpected(signed_out_error());
    std::string origin = session->server_origin;
    if (!usable_now(*session, application.clock().now())) {
        auto refreshed = co_await refresh_session(application, session, origin);
        if (!refreshed)
            co_return unexpected(std::move(refreshed).error());
    }
    // The access token is present on both paths: usable_now requires it, and a successful refresh
    // has just set it. A new token is handed out even if its lifetime is shorter than the margin.
    co_return SessionAccess {std::move(origin), session->access->token};
}

std::optional<SessionAccess> session_access_now(Application& application)
{
    // Never waits: a lock held elsewhere, a signed-out session and a token due for refresh all
    // give nullopt, so an empty answer does not by itself mean signed out. session_access is the
    // call that can tell these apart.
    auto session = application.state().get<AuthState>().try_lock();
    if (!session || (*session)->server_origin.empty())
        return std::nullopt;
    if (!usable_now(**session, application.clock().now()))
        return std::nullopt;
    return SessionAccess {(*session)->server_origin, (*session)->access->token};
}

asio::awaitable<void> drop_access_token(Application& application, std::string rejected_token)
{
    auto session = co_await application.state().get<AuthState>().lock();
    // The comparison protects a newer token. If a request sent with token A is rejected after
    // another caller has refreshed to B, B stays in place.
    if (session->access && session->access->token == rejected_token)
        session->access.reset();
    std::fill(rejected_token.begin(), rejected_token.end(), '\0');
}

asio::awaitable<Result<void>> sign_out_session(Application& application)
{
    auto session = co_await application.state().get<AuthState>().lock();
    // Emptying the origin makes later session_access calls answer "signed_out", while the copy
    // still names the server to revoke at.
    std::string origin = std::exchange(session->server_origin, std::string());
    session->access.reset();
    remove_process_temp_dir();
    if (origin.empty())
        co_return Ok {};
    note_signed_out(application, origin, true);
    // The session lock is still held here, so a sign-in that completes meanwhile cannot store its
    // new token until this deletion is over.
    co_return co_await revoke_and_delete(application, origin);
}

asio::awaitable<Result<void>> revoke_and_delete(Application& application, std::string origin)
{
    auto stored = co_await read_credential(application, origin);
    // Revoking is an extra: when the token cannot be read, or the request fails, the deletion
    // below is attempted all the same.
    if (stored && *stored) {
        http::Request request;
        request.method = "POST";
        request.url = origin + "/api/v1/auth/revoke";
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = nlohmann::json {{"refreshToken", std::move(**stored)}}.dump();
        request.timeout = request_limit(application);
        // The status and headers are enough: the reply is dropped unread.
        request.on_head = [](http::Response const&) { return false; };
        (void)co_await http_client(application).send(std::move(request));
    }
    auto deleted = co_await delete_credential(application, origin);
    if (!deleted)
        co_return unexpected(std::move(deleted).error());
    note_signed_out(application, origin, false);
    co_return Ok {};
}

namespace {

// "signed-out.json" in the application data folder: the origins whose
// sign-out has not removed the stored token yet, kept in the stored form of
// the case-folder list (a JSON array of texts, written in two steps).
std::optional<std::filesystem::path> signed_out_note(Application& application)
{
    auto folder = application_data_folder(application.config().identifier);
    if (!folder)
        return std::nullopt;
    return *folder / "signed-out.json";
}

// Makes each load, change and save of the note one step, so two callers cannot overwrite each
// other's entry.
std::mutex g_note_mutex;

}

bool signed_out_pending(Application& application, std::string const& origin)
{
    auto note = signed_out_note(application);
    if (!note)
        return false;
    std::lock_guard lock(g_note_mutex);
    auto origins = load_string_list(*note);
    return std::find(origins.begin(), origins.end(), origin) != origins.end();
}

void note_signed_out(Application& application, std::string const& origin, bool pending)
{
    auto note = signed_out_note(application);
    if (!note)
        return;
    std::lock_guard lock(g_note_mutex);
    auto origins = load_string_list(*note);
    auto found = std::find(origins.begin(), origins.end(), origin);
    // Nothing to do when the list already says what is asked, which also avoids duplicates. Past
    // this point a false pending means found points at an entry, as erase needs.
    if (pending == (found != origins.end()))
        return;
    if (pending)
        origins.push_back(origin);
    else
        origins.erase(found);
    (void)save_string_list(*note, origins);
}

}
