#include "drive/case_folders.hpp"

#include "drive/files.hpp"
#include "framework/json_input.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace qj {

namespace {

std::optional<std::filesystem::path> home_folder()
{
    if (char const* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home);
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return std::filesystem::path(found->pw_dir);
    return std::nullopt;
}

}

std::optional<std::filesystem::path> application_data_folder(std::string const& identifier)
{
    if (identifier.empty())
        return std::nullopt;
    // A relative value is invalid for the base-directory convention and is ignored.
    if (char const* data_home = std::getenv("XDG_DATA_HOME"); data_home && data_home[0] == '/')
        return std::filesystem::path(data_home) / identifier;
    auto home = home_folder();
    if (!home)
        return std::nullopt;
    return *home / ".local" / "share" / identifier;
}

std::optional<std::filesystem::path> case_folders_path(Application& application)
{
    auto folder = application_data_folder(application.config().identifier);
    if (!folder)
        return std::nullopt;
    return *folder / "case-folders.json";
}

std::vector<std::string> load_case_folders(std::filesystem::path const& path)
{
    int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (raw < 0)
        return {};
    FileDescriptor file(raw);
    auto content = read_all(file.get());
    if (!content)
        return {};
    // The JSON reader would skip a byte-order mark; the list never has one.
    if (content->starts_with("\xEF\xBB\xBF"))
        return {};
    auto parsed = parse_outside_json(*content);
    if (parsed.is_discarded() || !parsed.is_array())
        return {};
    std::vector<std::string> folders;
    for (auto const& entry : parsed) {
        if (!entry.is_string())
            return {};
        folders.push_back(entry.get<std::string>());
    }
    return folders;
}

std::string case_folders_text(std::vector<std::string> const& folders)
{
    nlohmann::json list = folders;
    return list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::error_code save_case_folders(std::filesystem::path const& path, std::vector<std::string> const& folders)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return error;
    auto folder = open_folder(path.parent_path());
    if (!folder)
        return folder.error();
    return write_two_step(folder->get(), path.filename(), case_folders_text(folders));
}

void allow_saved_case_folders(FileAccessScope& scope, std::vector<std::string> const& folders)
{
    for (auto const& folder : folders) {
        std::error_code error;
        if (!folder.empty() && folder.front() == '/' && std::filesystem::is_directory(folder, error))
            scope.allow_directory(folder);
    }
}

}
