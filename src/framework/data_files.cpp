/*
 * Locates the per-user data folder and stores lists of strings as JSON text at paths the caller
 * gives. Saving builds the whole text, writes and syncs a partial file, then renames it into
 * place, so a reader never opens a half-written list. Loading doesn't tell a failure from an empty
 * list, while saving returns the error. Two saves of one path must not overlap, since they share
 * the partial file.
 */
#include "framework/data_files.hpp"

#include "framework/json_input.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>

namespace qj {

namespace {

// An absolute HOME wins; otherwise the password entry of the effective user decides. That entry's
// strings lie in the local buffer, so the folder is copied into a path before returning.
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

// Must be called before close or any other call that may change errno.
std::error_code last_error()
{
    return {errno, std::generic_category()};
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

std::vector<std::string> load_string_list(std::filesystem::path const& path)
{
    // Non-blocking, so that a FIFO planted under the name can't hold the reader.
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0)
        return {};
    std::string content;
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file. A negative count drops what was read so far, so a cut-off
        // list is never parsed.
        if (got <= 0) {
            ::close(file);
            if (got < 0)
                return {};
            break;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    // The JSON reader would skip a byte-order mark; the list never has one.
    if (content.starts_with("\xEF\xBB\xBF"))
        return {};
    auto parsed = parse_outside_json(content);
    if (parsed.is_discarded() || !parsed.is_array())
        return {};
    std::vector<std::string> list;
    for (auto const& entry : parsed) {
        // One wrong entry voids the list: ["a", 1] gives an empty list, not "a" alone.
        if (!entry.is_string())
            return {};
        list.push_back(entry.get<std::string>());
    }
    return list;
}

std::string string_list_text(std::vector<std::string> const& list)
{
    nlohmann::json array = list;
    // Without the replace handler, dump throws on invalid UTF-8. With it such bytes become U+FFFD,
    // so that entry reads back changed.
    return array.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::error_code save_string_list(std::filesystem::path const& path, std::vector<std::string> const& list)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return error;
    auto partial = path;
    // Staying in the same folder keeps both names on one file system, which rename needs.
    partial += ".partial";
    int file = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return last_error();
    auto text = string_list_text(list);
    std::string_view rest = text;
    while (!rest.empty()) {
        ssize_t wrote = ::write(file, rest.data(), rest.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0) {
            error = last_error();
            ::close(file);
            return error;
        }
        rest.remove_prefix(static_cast<size_t>(wrote));
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (::fsync(file) != 0) {
        error = last_error();
        ::close(file);
        return error;
    }
    ::close(file);
    if (::rename(partial.c_str(), path.c_str()) != 0)
        return last_error();
    return {};
}

}
