#pragma once

// Reading the web service's replies the same way in every transfer.

#include "lib/app_error.hpp"
#include "transfer/client.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace qj {

// "bad_path" unless the path begins "/api/v1/" (byte for byte).
[[nodiscard]] Result<void> check_api_path(std::string_view path);

// The error value of an unsuccessful reply: its status, and the code and
// message of its "error" object ("http" and "The server answered <status>."
// when missing); a "duplicate" carries the reply's top-level duplicateOf.
AppError reply_error(TransferReply const& reply);

// "network": "Can't reach Quorva Jyx: " and the HTTP client's description.
AppError network_error_from(std::string_view description);

// The description of a body that isn't one JSON value.
inline constexpr std::string_view json_decoding_failure = "error decoding response body";

// The body as one JSON value; nothing when it is empty, not JSON, or broke off.
std::optional<nlohmann::json> reply_json(TransferReply const& reply);

// A JSON number that is a whole non-negative count of bytes.
std::optional<uint64_t> usable_offset(nlohmann::json const& value);
// The member `key` of an object as a usable offset.
std::optional<uint64_t> usable_offset_member(nlohmann::json const& object, char const* key);

}
