#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace qj {

// The local paths the windows may load through the asset protocol and that
// commands accept as chosen by the user: files allowed singly, folders with
// everything below them. Compared on canonical paths, component by component.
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

// True when `path` equals `base` or lies below it, compared by component.
bool path_is_within(std::filesystem::path const& path, std::filesystem::path const& base);

}
