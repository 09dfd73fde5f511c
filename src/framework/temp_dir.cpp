/*
 * Names, prepares and deletes one folder per process. The path is worked out again from the
 * process id on each call, so the functions share no stored state.
 */
#include "framework/temp_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qj {

std::filesystem::path process_temp_dir()
{
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    if (error)
        temp = "/tmp";
    return temp / ("quorva-jyx-" + std::to_string(getpid()));
}

Result<std::filesystem::path> ensure_process_temp_dir()
{
    auto folder = process_temp_dir();
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    // EEXIST passes because it doesn't tell what stands there or whose it is; the lstat below
    // settles both.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return unexpected(io_app_error("cache", std::error_code(errno, std::system_category())));
    struct stat info {};
    // Unlike stat, this doesn't follow a link, so a link under this name fails S_ISDIR.
    if (::lstat(folder.c_str(), &info) != 0)
        return unexpected(io_app_error("cache", std::error_code(errno, std::system_category())));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return unexpected(app_error_owned(0, "cache", "The temporary folder " + folder.string() +
                                                          " belongs to someone else or isn't a folder."));
    // The mode given to mkdir doesn't touch a folder already there: 0755 & 077 leaves 055, so it
    // is narrowed to 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return unexpected(io_app_error("cache", std::error_code(errno, std::system_category())));
    return folder;
}

void remove_process_temp_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(process_temp_dir(), ignored);
}

}
