#include "framework/scope.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qj {

namespace {

// Linux refuses to follow more links than this in one lookup; so do we.
constexpr int link_limit = 40;

std::error_code system_error(int value) { return {value, std::system_category()}; }

Expected<std::filesystem::path, std::error_code> resolve_with_depth(std::filesystem::path const& path, int depth)
{
    if (!path.is_absolute())
        return unexpected(system_error(EINVAL));
    if (depth > link_limit)
        return unexpected(system_error(ELOOP));

    // The deepest prefix of the path that names an entry (a dangling link
    // counts), and the components below it that do not exist yet.
    std::filesystem::path existing = path.root_path();
    std::vector<std::filesystem::path> missing;
    for (auto part = std::next(path.begin()); part != path.end(); ++part) {
        if (part->empty() || *part == ".")
            continue;
        if (!missing.empty()) {
            missing.push_back(*part);
            continue;
        }
        auto candidate = existing / *part;
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) == 0) {
            existing = std::move(candidate);
            continue;
        }
        int error = errno;
        if (error != ENOENT && error != ENOTDIR)
            return unexpected(system_error(error));
        missing.push_back(*part);
    }
    for (auto const& part : missing)
        if (part == "..")
            return unexpected(system_error(EINVAL));

    std::error_code error;
    auto canonical = std::filesystem::canonical(existing, error);
    if (error) {
        // A link whose target does not exist yet: judge the target instead.
        std::error_code link_error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(existing, link_error)))
            return unexpected(error);
        auto target = std::filesystem::read_symlink(existing, link_error);
        if (link_error)
            return unexpected(link_error);
        auto next = target.is_absolute() ? target : existing.parent_path() / target;
        for (auto const& part : missing)
            next /= part;
        return resolve_with_depth(next, depth + 1);
    }
    for (auto const& part : missing)
        canonical /= part;
    return canonical;
}

std::filesystem::path resolved_or_empty(std::filesystem::path const& path)
{
    auto resolved = resolve_scope_path(path);
    return resolved ? std::move(resolved).value() : std::filesystem::path();
}

// The system temp folder is shared by every user of the machine and the
// program's folder names are predictable there, so a folder counts only when
// it belongs to this user.
bool owned_by_this_user(std::filesystem::path const& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

}

Expected<std::filesystem::path, std::error_code> resolve_scope_path(std::filesystem::path const& path)
{
    return resolve_with_depth(path, 0);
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
    auto resolved = resolved_or_empty(path);
    if (resolved.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_files.push_back(std::move(resolved));
}

void FileAccessScope::allow_directory(std::filesystem::path const& path)
{
    auto resolved = resolved_or_empty(path);
    if (resolved.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_directories.push_back(std::move(resolved));
}

void FileAccessScope::allow_temp_prefix(std::filesystem::path const& temp_root, std::string prefix)
{
    auto resolved = resolved_or_empty(temp_root);
    if (resolved.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_temp_prefixes.emplace_back(std::move(resolved), std::move(prefix));
}

bool FileAccessScope::is_allowed(std::filesystem::path const& path) const
{
    if (!path.is_absolute())
        return false;
    auto resolved = resolved_or_empty(path);
    if (resolved.empty())
        return false;
    std::vector<std::filesystem::path> temp_folders;
    {
        std::lock_guard lock(m_mutex);
        for (auto const& file : m_files)
            if (resolved == file)
                return true;
        for (auto const& directory : m_directories)
            if (path_is_within(resolved, directory))
                return true;
        for (auto const& [root, prefix] : m_temp_prefixes) {
            if (!path_is_within(resolved, root) || resolved == root)
                continue;
            auto relative = resolved.lexically_relative(root);
            auto first = relative.begin()->string();
            // The folder itself is not a file to load; only what lies below it.
            bool below = std::distance(relative.begin(), relative.end()) > 1;
            if (first.starts_with(prefix) && first.size() > prefix.size() && below)
                temp_folders.push_back(root / first);
        }
    }
    // The ownership test touches the disk, so it runs outside the lock.
    for (auto const& folder : temp_folders)
        if (owned_by_this_user(folder))
            return true;
    return false;
}

}
