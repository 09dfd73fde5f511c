#pragma once

#include "framework/expected.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qj {

// A key combination in the framework's text form, parsed: "CmdOrCtrl+Shift+O".
// "CmdOrCtrl" is the Control key here. `key` is the canonical key name: an
// upper-case letter, a digit, "F1".."F24", or a named key such as "Tab".
struct Accelerator {
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
    std::string key;

    bool operator==(Accelerator const&) const = default;
};

// The text describes why the accelerator is refused.
Expected<Accelerator, std::string> parse_accelerator(std::string_view text);

// The menu toolkit's standard commands: standard labels and shortcuts, acting
// on the focused window by themselves, with no id of the program's own.
enum class PredefinedItem { Cut, Copy, Paste, SelectAll, Minimize, Maximize };

struct MenuItem {
    std::string id;
    std::string label;
    std::optional<Accelerator> accelerator;
};

struct MenuSeparator {
    bool operator==(MenuSeparator const&) const = default;
};

using MenuEntry = std::variant<MenuItem, PredefinedItem, MenuSeparator>;

struct Submenu {
    std::string label;
    std::vector<MenuEntry> entries;
};

// The application-wide menu bar.
struct MenuSpec {
    std::vector<Submenu> submenus;
};

// A choice of a menu item that carries an id of the program's own.
struct MenuEvent {
    std::string id;
};

}
