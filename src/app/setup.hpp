#pragma once

#include "framework/application.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace qj {

// Runs once on the main thread after "main" exists: sweeps earlier processes'
// temp folders, re-allows the saved case folders, starts the update self-test
// when asked, installs the menu and its handler. Only the menu can fail it.
Expected<void, std::string> setup_app(Application& application);

// "quorva-jyx-" or the older "tamberon-", then one or more ASCII digits.
bool is_program_temp_folder_name(std::string_view name);

// Removes the program's temp folders in `temp_root` but `own_folder`: only
// real folders (never a link) owned by this user, removed without following
// any link inside them. What cannot be removed stays.
void sweep_earlier_temp_folders(std::filesystem::path const& temp_root, std::filesystem::path const& own_folder);

}
