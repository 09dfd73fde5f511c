/*
 * Turns the paths a page passes into places the drive code may use. A root must pass
 * ensure_chosen, which asks the file access scope, and a relative path must pass join_inside,
 * which works on the text alone; resolve_in_case runs both in that order and stops at the first
 * refusal. The result is a CasePath, or one of the two errors built here. Nothing is remembered
 * between calls.
 */
#include "drive/chosen.hpp"

#include "drive/utf8.hpp"

#include <vector>

namespace qj {

namespace {

bool is_separator(char character) { return character == '/' || character == '\\'; }

// "C:notes" and "c:" have a prefix; "ab:c" has none, because only the second character is looked
// at.
bool has_drive_prefix(std::string const& text)
{
    if (text.size() < 2 || text[1] != ':')
        return false;
    return (text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z');
}

// Keeps empty components, so the result has at least one entry: "" gives one empty component and
// "a/" gives "a" and "".
std::vector<std::string> split_components(std::string const& text)
{
    std::vector<std::string> components;
    std::string current;
    for (char character : text) {
        if (is_separator(character)) {
            components.push_back(std::move(current));
            current.clear();
        } else {
            current += character;
        }
    }
    components.push_back(std::move(current));
    return components;
}

}

AppError not_chosen_error()
{
    return app_error("not_chosen", "Choose that file or folder again: only what you pick or drop can be used.");
}

AppError bad_path_error() { return app_error("bad_path", "That path is outside the case folder."); }

Result<std::string> ensure_chosen(FileAccessScope const& scope, std::string const& path)
{
    // A NUL would cut the text short where the system reads it, so the path
    // checked would not be the path used.
    if (path.empty() || path.find('\0') != std::string::npos || path.front() != '/')
        return unexpected(not_chosen_error());
    if (!scope.is_allowed(path))
        return unexpected(not_chosen_error());
    return path;
}

Result<CasePath> join_inside(std::string const& root, std::string const& relative)
{
    if (relative.find('\0') != std::string::npos || (!relative.empty() && is_separator(relative.front())) ||
        has_drive_prefix(relative))
        return unexpected(bad_path_error());
    // With root "/c", the relative text "a//.\b" splits into "a", "", "." and "b". The relative
    // member becomes "a/b", while joined becomes "/c/a//./b": it keeps the doubled slash and the
    // dot and only turns the backslash round.
    CasePath place;
    for (auto& component : split_components(relative)) {
        if (component == "..")
            return unexpected(bad_path_error());
        if (component.empty() || component == ".")
            continue;
        if (!place.relative.empty())
            place.relative += '/';
        place.relative += component;
    }
    place.root = root;
    place.joined = root;
    if (place.joined.empty() || place.joined.back() != '/')
        place.joined += '/';
    for (char character : relative)
        place.joined += character == '\\' ? '/' : character;
    return place;
}

Result<CasePath> resolve_in_case(FileAccessScope const& scope, std::string const& root, std::string const& relative)
{
    auto chosen = ensure_chosen(scope, root);
    if (!chosen)
        return unexpected(std::move(chosen).error());
    return join_inside(root, relative);
}

std::string component_text(std::filesystem::path const& component) { return to_valid_utf8(component.native()); }

}
