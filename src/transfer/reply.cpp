/*
 * Turns a finished transfer reply into the JSON, the error value or the byte offset its caller
 * asks for. answer_json builds on reply_json, and usable_offset_member on usable_offset, so a body
 * or a number is judged by one rule wherever it is read.
 */
#include "transfer/reply.hpp"

#include "framework/json_input.hpp"
#include "server/authorized.hpp"

namespace qj {

std::optional<nlohmann::json> reply_json(TransferReply const& reply)
{
    if (reply.body_failure)
        return std::nullopt;
    auto value = parse_outside_json(reply.body);
    // A discarded value marks text that did not parse. A body of `null` does parse and is returned
    // as a value.
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

Result<nlohmann::json> answer_json(TransferReply const& reply)
{
    // Tested before parsing, since reply_json answers nothing for a cut body and for bad JSON
    // alike.
    if (reply.body_failure)
        return unexpected(body_failure_error(*reply.body_failure));
    auto value = reply_json(reply);
    if (!value)
        return unexpected(app_error_owned(0, "bad_response", std::string(json_decoding_failure)));
    return std::move(*value);
}

AppError reply_error(TransferReply const& reply)
{
    http::Response response;
    response.status = reply.status;
    response.body = reply.body;
    response.body_failure = reply.body_failure;
    return server_error(response);
}

std::optional<uint64_t> usable_offset(nlohmann::json const& value)
{
    // A fraction or an exponent makes the parser read a float, and a number
    // beyond 64 bits too, so only whole numbers written as such pass.
    if (value.is_number_unsigned())
        return value.get<uint64_t>();
    // A value built in code from a signed integer stays signed: 5 passes here, -1 falls through to
    // nothing.
    if (value.is_number_integer() && value.get<int64_t>() >= 0)
        return static_cast<uint64_t>(value.get<int64_t>());
    return std::nullopt;
}

std::optional<uint64_t> usable_offset_member(nlohmann::json const& object, char const* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    return usable_offset(*found);
}

}
