/*
 * Loads and saves the list of case folders in the application's data folder, and opens the file
 * access scope to the listed folders that are present.
 */
#include "drive/case_folders.hpp"

#include "drive/files.hpp"
#include "framework/json_input.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>


namespace qj {

std::optional<std::filesystem::path> case_folders_path(Application& application)
{
    // Without a data folder there is no path, so callers must handle an empty result before
    // loading or saving.
    auto folder = application_data_folder(application.config().identifier);
    if (!folder)
        return std::nullopt;
    return *folder / "case-folders.json";
}

std::vector<std::string> load_case_folders(std::filesystem::path const& path)
{
    return load_string_list(path);
}

std::string case_folders_text(std::vector<std::string> const& folders)
{
    return string_list_text(folders);
}

std::error_code save_case_folders(std::filesystem::path const& path, std::vector<std::string> const& folders)
{
    std::error_code error;
    // An existing folder is no error here. It has to be there before open_folder() gets the
    // descriptor for the write.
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
        // The empty test must precede front(). The overload with `error` makes an unreachable
        // folder count as absent instead of throwing; it stays in the list.
        if (!folder.empty() && folder.front() == '/' && std::filesystem::is_directory(folder, error))
            scope.allow_directory(folder);
    }
}

}
