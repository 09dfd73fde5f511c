#include "transfer/reply.hpp"

namespace qj {

Result<void> check_api_path(std::string_view path)
{
    if (!path.starts_with("/api/v1/"))
        return unexpected(app_error("bad_path", "Only Desktop API paths are allowed."));
    return Ok {};
}

std::optional<nlohmann::json> reply_json(TransferReply const& reply)
{
    if (reply.body_failure)
        return std::nullopt;
    auto value = nlohmann::json::parse(reply.body, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

AppError reply_error(TransferReply const& reply)
{
    auto body = reply_json(reply).value_or(nullptr);
    std::optional<std::string> code;
    std::optional<std::string> message;
    if (body.is_object()) {
        auto error = body.find("error");
        if (error != body.end() && error->is_object()) {
            auto code_member = error->find("code");
            if (code_member != error->end() && code_member->is_string())
                code = code_member->get<std::string>();
            auto message_member = error->find("message");
            if (message_member != error->end() && message_member->is_string())
                message = message_member->get<std::string>();
        }
    }
    AppError result = app_error_owned(reply.status, code.value_or("http"),
                                      message.value_or("The server answered " + std::to_string(reply.status) + "."));
    if (result.code == "duplicate") {
        nlohmann::json duplicate_of = nullptr;
        if (body.is_object())
            if (auto found = body.find("duplicateOf"); found != body.end())
                duplicate_of = *found;
        result.duplicate_of = std::move(duplicate_of);
    }
    return result;
}

AppError network_error_from(std::string_view description)
{
    return app_error_owned(0, "network", "Can't reach Quorva Jyx: " + std::string(description));
}

std::optional<uint64_t> usable_offset(nlohmann::json const& value)
{
    // A fraction or an exponent makes the parser read a float, and a number
    // beyond 64 bits too, so only whole numbers written as such pass.
    if (value.is_number_unsigned())
        return value.get<uint64_t>();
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
