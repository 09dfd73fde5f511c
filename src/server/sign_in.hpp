#pragma once

#include "framework/application.hpp"
#include "framework/app_error.hpp"

#include <asio/awaitable.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace qj {

// A server address as the user typed it, reduced to its origin by the rules
// of the WHATWG URL Standard: https, or http for localhost and 127.0.0.1
// only; no path, query, fragment or credentials; the port only when it is not
// the scheme's default. Error: "bad_server".
[[nodiscard]] Result<std::string> normalize_server(std::string_view address);

// `count` random bytes as URL-safe Base64 without "=".
std::string random_token(Random& random, size_t count);
std::string base64url(std::string_view bytes);

// The PKCE S256 challenge of a verifier.
std::string code_challenge(std::string_view verifier);

// The device name sent at sign-in: COMPUTERNAME trimmed when it holds
// something, else the host name without one trailing ".local".
std::string device_name();

// The page and the answers the loopback listener sends.
std::string_view signed_in_page();
std::string callback_answer();
std::string_view not_found_answer();

// The value of the first pair of an application/x-www-form-urlencoded query
// whose decoded name is `name`.
std::optional<std::string> query_value(std::string_view query, std::string_view name);
// Encodes one name or value of such a query.
std::string form_encode(std::string_view text);

// Signs in through the system browser and a loopback callback.
[[nodiscard]] asio::awaitable<Result<void>> sign_in(Application& application, std::string server);

}
