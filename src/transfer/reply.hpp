#pragma once

// Reading the web service's replies the same way in every transfer.

#include "framework/app_error.hpp"
#include "transfer/client.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace qj {

// The error value of an unsuccessful reply, as for every other request to
// the service: its status, the code and message of its "error" object, and
// for a "duplicate" the reply's duplicateOf.
AppError reply_error(TransferReply const& reply);

// What a body that isn't one JSON value is called.
inline constexpr std::string_view json_decoding_failure = "error decoding response body";

// The body as one JSON value; nothing when it is empty, not JSON, or broke off.
std::optional<nlohmann::json> reply_json(TransferReply const& reply);

// A successful reply's body as the answer handed to the page, whatever its
// Content-Type says: "network" when it was cut in transit, "bad_response"
// when it is too large or not one JSON value.
[[nodiscard]] Result<nlohmann::json> answer_json(TransferReply const& reply);

// A JSON number that is a whole non-negative count of bytes.
std::optional<uint64_t> usable_offset(nlohmann::json const& value);
// The member `key` of an object as a usable offset.
std::optional<uint64_t> usable_offset_member(nlohmann::json const& object, char const* key);

}
