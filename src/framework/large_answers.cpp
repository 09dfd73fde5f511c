/*
 * Builds the error a page gets when a command's answer can't be delivered. The command's name
 * prefix picks the error's form, and the too_large flag picks between two wordings.
 */
#include "framework/large_answers.hpp"

#include "framework/app_error.hpp"
#include "framework/invocation.hpp"

namespace qj {

AppError file_too_large_to_open_error() { return app_error("file", "The file is too large to open here."); }

bool is_out_of_room(std::error_code const& error)
{
    // Comparing with std::errc goes through the error categories, so a system ENOSPC matches
    // no_space_on_device.
    return error == std::errc::not_enough_memory || error == std::errc::no_space_on_device ||
           error == std::errc::file_too_large;
}

AppError undeliverable_answer_error(std::string_view command, bool too_large)
{
    if (command.starts_with("drive_"))
        return too_large ? file_too_large_to_open_error()
                         : app_error("file", "The file's content was cut off on its way to the page.");
    return app_error("network", too_large ? "Can't reach Quorva Jyx: the reply is too large to open here."
                                          : "Can't reach Quorva Jyx: the reply was cut off on its way to the page.");
}

std::string undeliverable_answer_json(std::string_view command, bool too_large)
{
    // undeliverable_answer_error treats every name without "drive_" as a network command, so other
    // names must be kept away from it here.
    if (command.starts_with("drive_") || command.starts_with("api_"))
        return error_to_json_text(undeliverable_answer_error(command, too_large));
    return dump_json(too_large ? "The answer is too large to open here." : "The answer was cut off on its way to the page.");
}

}
