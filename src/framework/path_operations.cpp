/*
 * Folds, joins and splits "/"-separated paths as plain text. Joining and resolving build a raw
 * string, doubled separators included, and leave the cleaning to normalize_path. The splitting
 * functions drop trailing separators first, and the extension is taken from the base name.
 */
#include "framework/path_operations.hpp"

namespace qj {

namespace {

std::string_view without_trailing_separators(std::string_view path)
{
    // Stops at one character, so "/" and "//" both end as "/" and the root is not lost.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

}

std::string normalize_path(std::string_view path)
{
    bool absolute = path_is_absolute(path);
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (part == "..") {
            // A ".." removes the part before it, unless that is itself a kept "..". "/a/../../b"
            // gives "/b", while "a/../../b" gives "../b".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    std::string out = absolute ? "/" : "";
    for (size_t index = 0; index < parts.size(); ++index) {
        if (index > 0)
            out += '/';
        out += parts[index];
    }
    return out.empty() ? "." : out;
}

std::string join_paths(std::vector<std::string> const& parts)
{
    std::string joined;
    for (auto const& part : parts) {
        if (part.empty())
            continue;
        // An absolute part does not start over here: "a" and "/b" become "a//b", then "a/b".
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    return normalize_path(joined);
}

std::string resolve_paths(std::string const& working_folder, std::vector<std::string> const& parts)
{
    std::string resolved = working_folder;
    for (auto const& part : parts) {
        if (part.empty())
            continue;
        // From "/w", the parts "a", "/b", "c" give "/w/a", "/b", "/b/c".
        resolved = path_is_absolute(part) ? part : resolved + "/" + part;
    }
    return normalize_path(resolved);
}

std::string path_dirname(std::string_view path)
{
    path = without_trailing_separators(path);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // "a//b" leaves "a/" here, hence the second trim; "/a" leaves nothing, which means the root.
    auto folder = without_trailing_separators(path.substr(0, slash));
    return folder.empty() ? "/" : std::string(folder);
}

std::string path_basename(std::string_view path, std::string_view suffix)
{
    path = without_trailing_separators(path);
    if (path == "/")
        return "";
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A name equal to the suffix is kept whole, so ".txt" without ".txt" stays ".txt".
    if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix))
        name.remove_suffix(suffix.size());
    return std::string(name);
}

std::string path_extname(std::string_view path)
{
    auto name = path_basename(path);
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return "";
    return name.substr(dot + 1);
}

bool path_is_absolute(std::string_view path) { return !path.empty() && path[0] == '/'; }

}
