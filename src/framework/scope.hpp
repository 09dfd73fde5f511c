#pragma once

#include "framework/expected.hpp"

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace qj {

// The local paths the windows may load through the asset protocol and that
// commands accept as chosen by the user: files allowed singly, folders with
// everything below them. Compared on canonical paths, component by component.
//
// A path that does not exist yet (a save-dialog destination, a draft about to
// be written) is judged by its deepest existing ancestor: that ancestor is made
// canonical and the missing rest is appended, which must hold no "..".
// Otherwise "<chosen>/missing/../../elsewhere" would pass a textual check.
class FileAccessScope {
public:
    void allow_file(std::filesystem::path const& path);
    void allow_directory(std::filesystem::path const& path);   // recursive
    // Folders under the system temp folder whose name starts with `prefix`
    // (the program's own temp folders), with everything below them.
    void allow_temp_prefix(std::filesystem::path const& temp_root, std::string prefix);

    [[nodiscard]] bool is_allowed(std::filesystem::path const& path) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::filesystem::path> m_files;
    std::vector<std::filesystem::path> m_directories;
    std::vector<std::pair<std::filesystem::path, std::string>> m_temp_prefixes;
};

// The form a path is judged in: every link resolved and, for a path that does
// not exist yet, its deepest existing ancestor made canonical with the missing
// rest appended ("." and repeated separators dropped). Fails for a relative
// path, a ".." in the missing rest, a link that cannot be resolved (a loop, an
// unreadable target) and an ancestor that cannot be examined.
[[nodiscard]] Expected<std::filesystem::path, std::error_code> resolve_scope_path(std::filesystem::path const& path);

// True when `path` equals `base` or lies below it, compared by component.
bool path_is_within(std::filesystem::path const& path, std::filesystem::path const& base);

}
