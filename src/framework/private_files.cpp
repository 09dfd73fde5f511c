/*
 * Keeps two umasks apart: the private one the process runs under, and the user's own, held in an
 * atomic from which the modes for shared files are worked out. make_new_files_private has to run
 * before those modes are asked for, or they follow the default 022.
 */
#include "framework/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>

namespace qj {

namespace {

// Before make_new_files_private runs (in tests), the usual umask.
std::atomic<mode_t> g_user_umask {022};

void make_private(int folder, char const* name, struct stat const& info)
{
    if ((info.st_mode & 077) != 0)
        ::fchmodat(folder, name, info.st_mode & 07700, AT_SYMLINK_NOFOLLOW);
}

}

void make_new_files_private()
{
    // umask can only be read by setting it. A second call would store the private mask as the
    // user's, and user_file_mode would then give 0600.
    mode_t user = ::umask(077);
    g_user_umask.store(user);
    ::umask(user | 077);
}

mode_t user_umask() { return g_user_umask.load(); }

// With a umask of 022 this gives 0644, and folders get 0755.
mode_t user_file_mode() { return 0666 & ~g_user_umask.load(); }
mode_t user_folder_mode() { return 0777 & ~g_user_umask.load(); }

void give_user_mode(int descriptor)
{
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && (info.st_mode & 07777) != user_file_mode())
        ::fchmod(descriptor, user_file_mode());
}

void give_user_folder_mode(int folder, char const* name)
{
    ::fchmodat(folder, name, user_folder_mode(), AT_SYMLINK_NOFOLLOW);
}

void make_tree_private(std::filesystem::path const& folder)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    // The top folder is closed first, which shuts others out of the tree while the walk goes on.
    make_private(AT_FDCWD, folder.c_str(), info);
    std::error_code error;
    std::filesystem::recursive_directory_iterator entries(folder, std::filesystem::directory_options::skip_permission_denied,
                                                          error);
    for (auto end = std::filesystem::recursive_directory_iterator(); !error && entries != end; entries.increment(error)) {
        auto const& path = entries->path();
        if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
            continue;
        make_private(AT_FDCWD, path.c_str(), info);
    }
}

}
