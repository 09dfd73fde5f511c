#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qj {

// The path module of the framework's page-side interface, on "/"-separated
// paths. Pure text operations: nothing here touches the file system.

// "." and ".." parts and repeated separators folded away; ".." above the
// root of an absolute path stays at the root. An empty path is ".".
std::string normalize_path(std::string_view path);
// The parts joined with "/" and normalized; no parts, or only empty ones, give ".".
std::string join_paths(std::vector<std::string> const& parts);
// The parts applied from left to right onto `working_folder`, an absolute
// part starting over, normalized.
std::string resolve_paths(std::string const& working_folder, std::vector<std::string> const& parts);
// The folder holding the last part: "/a/b" gives "/a", "b" gives ".", "/" gives "/".
std::string path_dirname(std::string_view path);
// The last part, trailing separators ignored, without `suffix` when it ends with it.
std::string path_basename(std::string_view path, std::string_view suffix = {});
// The text after the last "." of the last part, without the dot; empty when
// there is none or the part starts with its only dot (".profile").
std::string path_extname(std::string_view path);
bool path_is_absolute(std::string_view path);

}
