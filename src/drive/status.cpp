#include "drive/status.hpp"

#include "drive/files.hpp"
#include "drive/unfinished.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace qj {

namespace {

bool probe_writable(int root)
{
    // Never truncates: an existing name (a leftover probe, or a link planted
    // there) is opened as it is and only the name is removed again.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int probe = ::openat(root, write_probe_name, flags, 0666);
    if (probe < 0)
        return false;
    ::close(probe);
    ::unlinkat(root, write_probe_name, 0);
    return true;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

void count_folder(int root, std::string const& relative, std::vector<std::string>& pending, DriveStatus& status)
{
    auto opened = open_beneath(root, relative, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!opened)
        return;
    int descriptor = opened->release();
    std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(descriptor));
    if (!directory) {
        ::close(descriptor);
        return;
    }
    while (dirent* entry = ::readdir(directory.get())) {
        char const* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info {};
        if (::fstatat(descriptor, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (name[0] != '.')
                pending.push_back(relative.empty() ? std::string(name) : relative + '/' + name);
            continue;
        }
        // A write in progress is not yet one of the folder's files.
        if (is_temporary_file_name(name))
            continue;
        status.files += 1;
        status.bytes += static_cast<uint64_t>(info.st_size);
    }
}

}

DriveStatus folder_status(std::string const& root_path)
{
    DriveStatus status;
    auto root = open_folder(root_path);
    if (!root)
        return status;
    status.online = true;
    status.writable = probe_writable(root->get());
    std::vector<std::string> pending {""};
    while (!pending.empty()) {
        auto relative = std::move(pending.back());
        pending.pop_back();
        count_folder(root->get(), relative, pending, status);
    }
    return status;
}

}
