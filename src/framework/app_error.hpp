#pragma once

#include "framework/expected.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace qj {

// The one error type of the native commands. Pages read `code` to decide what
// to do and show `message` to the user.
struct AppError {
    uint16_t status = 0;
    std::string code;
    std::string message;
    std::optional<nlohmann::json> duplicate_of;

    bool operator==(AppError const&) const = default;
};

template<typename T>
using Result = Expected<T, AppError>;

// A failure with a fixed sentence of the program.
AppError app_error(std::string_view code, std::string_view message, uint16_t status = 0);
// A failure whose message is made at run time.
AppError app_error_owned(uint16_t status, std::string_view code, std::string message);
// An I/O failure: the system's description followed by " (os error N)".
AppError io_app_error(std::string_view code, std::error_code const& error);
std::string io_error_text(std::error_code const& error);

// {status, code, message[, duplicateOf]} in exactly that order.
nlohmann::ordered_json error_to_json(AppError const& error);
// The same, serialised; what travels to the page.
std::string error_to_json_text(AppError const& error);

}
