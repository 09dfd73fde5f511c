/*
 * Turns a shortcut text such as "Ctrl+Shift+O" into modifier flags plus one canonical key name, or
 * into an error saying why it was refused. The text is cut at each "+", and a part is tried as a
 * modifier first and as a key second. Words are compared in lower case and several spellings share
 * one name, so "esc" and "Escape" give equal accelerators.
 */
#include "framework/menu_model.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace qj {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Named keys as written in accelerators (compared without case), and their canonical names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> named_keys {{
    {"tab", "Tab"},
    {"enter", "Enter"},
    {"return", "Enter"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"space", "Space"},
    {"backspace", "Backspace"},
    {"delete", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "PageUp"},
    {"pagedown", "PageDown"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"plus", "Plus"},
    {"minus", "Minus"},
    {"comma", "Comma"},
    {"period", "Period"},
    {"slash", "Slash"},
}};

std::optional<std::string> canonical_key(std::string_view token)
{
    if (token.size() == 1) {
        unsigned char c = static_cast<unsigned char>(token[0]);
        if (std::isalpha(c))
            return std::string(1, static_cast<char>(std::toupper(c)));
        if (std::isdigit(c))
            return std::string(token);
        switch (c) {
        case '-': return "Minus";
        case ',': return "Comma";
        case '.': return "Period";
        case '/': return "Slash";
        case '=': return "Equal";
        default: return std::nullopt;
        }
    }
    auto name = lower(token);
    for (auto const& [written, canonical] : named_keys)
        if (name == written)
            return std::string(canonical);
    // At most two digits follow the "f", so std::stoi can neither fail nor overflow. "f12" gives
    // "F12"; "f0", "f05" and "f25" end as unknown keys.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
        int number = std::stoi(name.substr(1));
        if (number >= 1 && number <= 24 && name[1] != '0')
            return "F" + std::to_string(number);
    }
    return std::nullopt;
}

}

Expected<Accelerator, std::string> parse_accelerator(std::string_view text)
{
    auto refuse = [&](std::string why) {
        return unexpected("invalid accelerator \"" + std::string(text) + "\": " + why);
    };
    Accelerator accelerator;
    bool has_key = false;
    size_t start = 0;
    // The "<=" gives a trailing "+" one more round: "Ctrl+" leaves start at 5, equal to the size,
    // and the empty part is refused rather than ignored. An empty text is refused the same way.
    while (start <= text.size()) {
        size_t plus = text.find('+', start);
        auto token = text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        if (token.empty())
            return refuse("an empty part");
        auto name = lower(token);
        // Points at the flag this part sets, and stays null when the part has to be a key.
        bool* modifier = nullptr;
        if (name == "cmdorctrl" || name == "commandorcontrol" || name == "ctrl" || name == "control")
            modifier = &accelerator.control;
        else if (name == "shift")
            modifier = &accelerator.shift;
        else if (name == "alt" || name == "option")
            modifier = &accelerator.alt;
        else if (name == "super" || name == "cmd" || name == "command" || name == "meta")
            modifier = &accelerator.super;

        if (modifier) {
            if (has_key)
                return refuse("a modifier after the key");
            // Aliases share a flag, so "Ctrl+Control+A" counts as a repetition too.
            if (*modifier)
                return refuse(std::string("\"").append(token).append("\" twice"));
            *modifier = true;
        } else {
            if (has_key)
                return refuse("more than one key");
            auto key = canonical_key(token);
            if (!key)
                return refuse("unknown key \"" + std::string(token) + "\"");
            accelerator.key = *key;
            has_key = true;
        }
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    // Only modifiers were given, as in "Ctrl+Shift".
    if (!has_key)
        return refuse("no key");
    return accelerator;
}

}
