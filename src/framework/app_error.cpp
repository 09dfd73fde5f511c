/*
 * Builds the errors that commands return and turns them into JSON; an I/O failure goes from its
 * error code through a text into an AppError with status 0.
 */
#include "framework/app_error.hpp"

namespace qj {

AppError app_error(std::string_view code, std::string_view message, uint16_t status)
{
    return AppError {status, std::string(code), std::string(message), std::nullopt};
}

AppError app_error_owned(uint16_t status, std::string_view code, std::string message)
{
    return AppError {status, std::string(code), std::move(message), std::nullopt};
}

std::string io_error_text(std::error_code const& error)
{
    // Only codes of these two categories are numbers of the operating system or errno; a code of
    // another category gives its bare message.
    if (error.category() == std::system_category() || error.category() == std::generic_category())
        return error.message() + " (os error " + std::to_string(error.value()) + ")";
    return error.message();
}

AppError io_app_error(std::string_view code, std::error_code const& error)
{
    return app_error_owned(0, code, io_error_text(error));
}

nlohmann::ordered_json error_to_json(AppError const& error)
{
    nlohmann::ordered_json object;
    object["status"] = error.status;
    object["code"] = error.code;
    object["message"] = error.message;
    if (error.duplicate_of)
        object["duplicateOf"] = *error.duplicate_of;
    return object;
}

std::string error_to_json_text(AppError const& error)
{
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw.
    return error_to_json(error).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}
