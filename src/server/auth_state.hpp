#pragma once

#include "framework/ports.hpp"

#include <optional>
#include <string>

namespace qj {

// The session with the web service: the only managed value of the shell.
// Empty while signed out.
struct AuthState {
    std::string server_origin;
    std::optional<std::string> access_token;
    Clock::time_point access_expires {};
};

}
