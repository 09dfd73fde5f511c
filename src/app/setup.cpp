#include "app/setup.hpp"

#include "drive/case_folders.hpp"
#include "drive/unfinished.hpp"
#include "app/menu.hpp"
#include "app/selftest.hpp"
#include "framework/temp_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace qj {

namespace {

bool is_valid_utf8(std::string_view text)
{
    for (size_t index = 0; index < text.size();) {
        auto first = static_cast<unsigned char>(text[index]);
        size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
        if (length == 0 || first > 0xF4 || index + length > text.size())
            return false;
        char32_t value = length == 1 ? first : first & (0x7F >> length);
        for (size_t offset = 1; offset < length; ++offset) {
            auto next = static_cast<unsigned char>(text[index + offset]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

// Removes the folder `name` in the open folder `parent` with everything in it.
// Works on file descriptors and never follows a link, so a link planted inside
// (or swapped in meanwhile) is removed itself rather than what it points to.
void remove_folder_at(int parent, char const* name, int depth)
{
    if (depth > 256)
        return;
    int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    while (dirent* entry = ::readdir(listing)) {
        std::string_view child = entry->d_name;
        if (child == "." || child == "..")
            continue;
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            remove_folder_at(folder, entry->d_name, depth + 1);
        else
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(listing);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

}

bool is_program_temp_folder_name(std::string_view name)
{
    std::string_view rest;
    if (name.size() >= 11 && name.starts_with("quorva-jyx-"))
        rest = name.substr(11);
    else if (name.size() >= 9 && name.starts_with("tamberon-"))
        rest = name.substr(9);
    else
        return false;
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void sweep_earlier_temp_folders(std::filesystem::path const& temp_root, std::filesystem::path const& own_folder)
{
    int root = ::open(temp_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return;
    int listed = ::dup(root);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        ::close(root);
        return;
    }
    auto own_user = ::geteuid();
    while (dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (!is_program_temp_folder_name(name) || temp_root / entry->d_name == own_folder)
            continue;
        struct stat info {};
        if (::fstatat(root, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(info.st_mode) || info.st_uid != own_user)
            continue;
        remove_folder_at(root, entry->d_name, 0);
    }
    ::closedir(listing);
    ::close(root);
}

Expected<void, std::string> setup_app(Application& application)
{
    // 1. Temp folders that earlier processes left behind, on the blocking
    // pool: a crowded temp folder must not hold up the first window's page,
    // whose files this thread serves.
    application.runtime().spawn([](Runtime& runtime) -> asio::awaitable<void> {
        co_await runtime.blocking([] {
            auto own_folder = process_temp_dir();
            sweep_earlier_temp_folders(own_folder.parent_path(), own_folder);
        });
    }(application.runtime()));

    // 2. Temporary files that a killed run left beside the user's files, on
    // the blocking pool: a case folder on a slow drive must not hold up the start.
    if (auto data = application_data_folder(application.config().identifier)) {
        set_unfinished_journal(*data / "unfinished");
        application.runtime().spawn([](Runtime& runtime) -> asio::awaitable<void> {
            co_await runtime.blocking([] { remove_unfinished_files(); });
        }(application.runtime()));
    }

    // 3. The saved case folders may be loaded by the windows again.
    if (auto saved = case_folders_path(application))
        allow_saved_case_folders(application.asset_scope(), load_case_folders(*saved));

    // 4. The update self-test, when the environment names its report file.
    if (char const* report = std::getenv("TB_UPDATE_SELFTEST"); report && is_valid_utf8(report))
        application.runtime().spawn(run_update_selftest(application, std::string(report)));

    // 5. The menu, on every window.
    auto menu = build_menu(application);
    if (!menu)
        return unexpected(std::move(menu).error());
    if (auto installed = application.set_menu(*menu); !installed)
        return installed;

    // 6. Its choices.
    application.set_menu_event_handler(on_menu_event);
    return {};
}

}
