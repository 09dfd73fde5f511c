#pragma once

#include "framework/scope.hpp"
#include "framework/app_error.hpp"

#include <filesystem>
#include <string>

namespace qj {

// "not_chosen": the path is not one the user picked, dropped or saved as a case folder.
AppError not_chosen_error();
// "bad_path": a relative path that would leave its case folder.
AppError bad_path_error();

// The path exactly as passed when it is absolute and inside the scope (links
// resolved, a missing path judged by its deepest existing ancestor).
[[nodiscard]] Result<std::string> ensure_chosen(FileAccessScope const& scope, std::string const& path);

// A place inside a case folder.
struct CasePath {
    std::string root;       // as the page passed it
    std::string relative;   // the plain components joined by "/" ("." and empty ones dropped); "" names the root
    std::string joined;     // the root, a "/" unless it ends with one, then the relative text with "\" as "/"
};

// Joins `relative` under `root` when every component ("/" or "\" between
// them) is a plain name or "."; a root, a drive prefix or ".." anywhere is
// refused, even where it would stay inside. Looks at no file.
[[nodiscard]] Result<CasePath> join_inside(std::string const& root, std::string const& relative);

// ensure_chosen on the root, then join_inside: an unchosen root answers
// "not_chosen" whatever the relative path holds.
[[nodiscard]] Result<CasePath> resolve_in_case(FileAccessScope const& scope, std::string const& root,
                                               std::string const& relative);

// One path component as text for the page; bytes that are not UTF-8 become U+FFFD.
std::string component_text(std::filesystem::path const& component);

}
