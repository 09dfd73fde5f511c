#pragma once

// Small files the program keeps for itself in its data folder: lists of
// strings stored as a JSON array, such as the saved case folders and the
// origins whose sign-out has yet to finish.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace qj {

// $XDG_DATA_HOME (when absolute), else ~/.local/share, joined with the
// application identifier; nothing when neither can be determined. Creates nothing.
std::optional<std::filesystem::path> application_data_folder(std::string const& identifier);

// The strings in stored order. A missing, unreadable or malformed file (not
// exactly a JSON array of strings, white space around it allowed) gives an
// empty list.
std::vector<std::string> load_string_list(std::filesystem::path const& path);

// The list as it is stored: "[", one indented JSON string per line, "]"
// ("[]" when empty), UTF-8, no final line break.
std::string string_list_text(std::vector<std::string> const& list);

// Writes the list through "<name>.partial" beside it, then renames that over
// the file, so the file holds either the old list or the new one. Creates the
// folder first.
[[nodiscard]] std::error_code save_string_list(std::filesystem::path const& path, std::vector<std::string> const& list);

}
