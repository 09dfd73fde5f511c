#include "server/session.hpp"

namespace qj {

namespace {

constexpr size_t account_limit = 513;           // bytes of the server origin
constexpr size_t token_utf16_limit = 1280;      // UTF-16 code units of the token

// The token's length in UTF-16 code units: one per code point, two beyond
// the Basic Multilingual Plane (a four-byte UTF-8 sequence).
size_t utf16_length(std::string_view text)
{
    size_t units = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) == 0x80)
            continue;   // continuation byte
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

Result<void> check_account(std::string const& origin)
{
    if (origin.size() > account_limit)
        return unexpected(app_error("keychain", "Attribute 'user' is longer than platform limit of 513 chars"));
    return {};
}

}

Result<std::optional<std::string>> credential_get(Application& application, std::string const& origin)
{
    if (auto checked = check_account(origin); !checked)
        return unexpected(std::move(checked).error());
    return application.state().get<AuthState>().credentials().get(application.config().identifier, origin);
}

Result<void> credential_set(Application& application, std::string const& origin, std::string const& token)
{
    if (auto checked = check_account(origin); !checked)
        return checked;
    if (utf16_length(token) > token_utf16_limit)
        return unexpected(app_error(
            "keychain", "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars"));
    return application.state().get<AuthState>().credentials().set(application.config().identifier, origin, token);
}

Result<void> credential_delete(Application& application, std::string const& origin)
{
    // An account past the limit was never stored.
    if (!check_account(origin))
        return {};
    return application.state().get<AuthState>().credentials().remove(application.config().identifier, origin);
}

asio::awaitable<Result<std::optional<std::string>>> read_credential(Application& application, std::string origin)
{
    co_return co_await application.runtime().blocking([&] { return credential_get(application, origin); });
}

asio::awaitable<Result<void>> write_credential(Application& application, std::string origin, std::string token)
{
    auto written = co_await application.runtime().blocking([&] { return credential_set(application, origin, token); });
    // The program's copy of the secret is cleared before it is released.
    std::fill(token.begin(), token.end(), '\0');
    co_return written;
}

asio::awaitable<Result<void>> delete_credential(Application& application, std::string origin)
{
    co_return co_await application.runtime().blocking([&] { return credential_delete(application, origin); });
}

}
