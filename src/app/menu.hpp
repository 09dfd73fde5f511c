#pragma once

#include "framework/application.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace qj {

// The application menu: File, Edit, View, Case, Window, Help. Built once by
// the setup hook and shown on every window; the first item or accelerator the
// framework refuses ends the build with its text.
Expected<MenuSpec, std::string> build_menu(Application& application);

// A plain, enabled item with the accelerator set when one is given.
Expected<MenuEntry, std::string> menu_item(Application& application, std::string id, std::string label,
                                           std::optional<std::string_view> accelerator = std::nullopt);

// "file.cases" shows "main", "file.new_case" opens the new-case window; every
// choice then goes to the pages as the event "menu" with the item's id.
void on_menu_event(Application& application, MenuEvent const& event);

}
