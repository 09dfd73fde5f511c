#pragma once

#include "framework/commands.hpp"

namespace qj {

// auth_sign_in, auth_sign_out, auth_restore, lock_idle, api_meta, api_request, api_fetch_file.
CommandTable server_commands();

}
