#pragma once

#include "framework/app_error.hpp"

#include <filesystem>

namespace qj {

// The folder of this process inside the system temp folder:
// "quorva-jyx-<process id>". Computed each time; creates and checks nothing.
std::filesystem::path process_temp_dir();

// Creates the folder (mode 0700) if needed and checks it before use: it must
// be a real folder owned by this user, never a link. The name is predictable
// in a shared temp folder, so another user could have made it first.
Result<std::filesystem::path> ensure_process_temp_dir();

// Deletes the folder and everything in it; failures are ignored.
void remove_process_temp_dir();

}
