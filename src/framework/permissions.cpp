/*
 * Answers whether a window may call a framework operation. The window's label has to match a
 * pattern, and the module has to list the operation by its exact name; an empty or absent list
 * refuses.
 */
#include "framework/permissions.hpp"

#include <algorithm>

namespace qj {

bool label_matches_pattern(std::string_view label, std::string_view pattern)
{
    // Each call handles the first "*" and recurses on the text after it. "a*c" on "abc" drops "a",
    // then tries "bc" and "c" against "c". The split that leaves nothing is tried as well, so
    // "main-*" also matches "main-".
    auto star = pattern.find('*');
    if (star == std::string_view::npos)
        return label == pattern;
    auto prefix = pattern.substr(0, star);
    auto rest = pattern.substr(star + 1);
    if (!label.starts_with(prefix))
        return false;
    label.remove_prefix(prefix.size());
    // Try every split for the remaining pattern (patterns are short).
    for (size_t skip = 0; skip <= label.size(); ++skip)
        if (label_matches_pattern(label.substr(skip), rest))
            return true;
    return false;
}

bool is_operation_permitted(PermissionSet const& permissions, std::string_view label, std::string_view module,
                            std::string_view operation)
{
    bool window_matches = std::any_of(permissions.windows.begin(), permissions.windows.end(),
                                      [&](auto const& pattern) { return label_matches_pattern(label, pattern); });
    if (!window_matches)
        return false;
    auto found = permissions.operations.find(std::string(module));
    if (found == permissions.operations.end())
        return false;
    return std::find(found->second.begin(), found->second.end(), operation) != found->second.end();
}

}
