#pragma once

#include "framework/application.hpp"
#include "framework/commands.hpp"
#include "framework/url.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace qj {

// The ASCII letters, digits, "-" and "_" of a value, in order.
std::string window_label_part(std::string_view value);

Expected<void, std::string> open_or_focus_window(Application& application, WindowSpec const& window_spec);
void show_main_window(Application& application);
Expected<void, std::string> new_case_window(Application& application);
Expected<void, std::string> prefs_window(Application& application, std::optional<std::string> const& pane,
                                         std::optional<std::string> const& matter_id);

// The environment variable that names the server to sign in to for a run.
inline constexpr char server_variable[] = "QUORVA_JYX_SERVER";

// The main window's address with that server, as given, in its query; the
// launcher checks it as it checks a typed address. Unset or empty: unchanged.
std::string main_window_url(std::string const& url, char const* server);

WindowSpec case_window_spec(std::string_view matter_id, std::string title);
WindowSpec item_window_spec(std::string_view matter_id, std::string_view kind, std::string_view id, std::string title);

// open_case, open_item, show_cases, open_new_case, open_prefs, print_window, open_web.
CommandTable window_commands();

}
