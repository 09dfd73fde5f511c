#include "framework/scope.hpp"

namespace qj {

namespace {

std::filesystem::path canonical_or_empty(std::filesystem::path const& path)
{
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    return error ? std::filesystem::path() : canonical;
}

}

bool path_is_within(std::filesystem::path const& path, std::filesystem::path const& base)
{
    auto path_part = path.begin();
    for (auto base_part = base.begin(); base_part != base.end(); ++base_part, ++path_part) {
        if (base_part->empty())
            continue;   // a trailing separator
        if (path_part == path.end() || *path_part != *base_part)
            return false;
    }
    return true;
}

void FileAccessScope::allow_file(std::filesystem::path const& path)
{
    auto canonical = canonical_or_empty(path);
    if (canonical.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_files.push_back(std::move(canonical));
}

void FileAccessScope::allow_directory(std::filesystem::path const& path)
{
    auto canonical = canonical_or_empty(path);
    if (canonical.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_directories.push_back(std::move(canonical));
}

void FileAccessScope::allow_temp_prefix(std::filesystem::path const& temp_root, std::string prefix)
{
    auto canonical = canonical_or_empty(temp_root);
    if (canonical.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_temp_prefixes.emplace_back(std::move(canonical), std::move(prefix));
}

bool FileAccessScope::is_allowed(std::filesystem::path const& path) const
{
    if (!path.is_absolute())
        return false;
    auto canonical = canonical_or_empty(path);
    if (canonical.empty())
        return false;
    std::lock_guard lock(m_mutex);
    for (auto const& file : m_files)
        if (canonical == file)
            return true;
    for (auto const& directory : m_directories)
        if (path_is_within(canonical, directory))
            return true;
    for (auto const& [root, prefix] : m_temp_prefixes) {
        if (!path_is_within(canonical, root) || canonical == root)
            continue;
        auto relative = canonical.lexically_relative(root);
        auto first = relative.begin()->string();
        // The folder itself is not a file to load; only what lies below it.
        if (first.starts_with(prefix) && first.size() > prefix.size() && std::distance(relative.begin(), relative.end()) > 1)
            return true;
    }
    return false;
}

}
