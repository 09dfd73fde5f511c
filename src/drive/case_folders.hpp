#pragma once

// The saved case folders: "case-folders.json" in the application data folder,
// a JSON array of the folder texts drive_allow confirmed. The setup hook
// allows each listed folder that still exists again at start-up:
//
//     if (auto path = case_folders_path(application))
//         allow_saved_case_folders(application.asset_scope(), load_case_folders(*path));

#include "framework/application.hpp"
#include "framework/data_files.hpp"
#include "framework/scope.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qj {

// The path of "case-folders.json" in the application data folder, or nothing.
std::optional<std::filesystem::path> case_folders_path(Application& application);

// The saved folder texts in stored order. A missing, unreadable or malformed
// file (not exactly a JSON array of strings, white space around it allowed)
// gives an empty list. Touches no scope.
std::vector<std::string> load_case_folders(std::filesystem::path const& path);

// The list as it is stored: "[", one indented JSON string per line, "]"
// ("[]" when empty), UTF-8, no final line break.
std::string case_folders_text(std::vector<std::string> const& folders);

// Writes the list through "case-folders.partial", creating the folder first.
[[nodiscard]] std::error_code save_case_folders(std::filesystem::path const& path,
                                               std::vector<std::string> const& folders);

// Allows every listed folder that exists as a folder, with everything below
// it; other entries are skipped (and stay in the file).
void allow_saved_case_folders(FileAccessScope& scope, std::vector<std::string> const& folders);

}
