/*
 * Brings a chosen file into a case folder and reports its relative path, size and SHA-256.
 * add_file() resolves both paths and opens the source once, then works on that descriptor. A file
 * already inside the folder is only hashed; any other is copied by copy_under_free_name() through
 * a temporary file. Folders made for the copy are confirmed only after it has its name.
 */
#include "drive/add.hpp"

#include "drive/chosen.hpp"
#include "drive/files.hpp"
#include "drive/fingerprint.hpp"
#include "drive/unfinished.hpp"
#include "framework/scope.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace qj {

namespace {

AppError offline_error() { return app_error("offline", "The case folder isn't reachable."); }

// Empty and "." components are skipped: "a/./b/" gives "a/b", and "." alone gives an empty text,
// which add_file() checks for.
std::string relative_text(std::filesystem::path const& relative)
{
    std::string text;
    for (auto const& component : relative) {
        if (component.empty() || component == ".")
            continue;
        if (!text.empty())
            text += '/';
        text += component_text(component);
    }
    return text;
}

// Copies `source` into a new file `target`, fingerprinting the bytes as they go.
IoResult<std::string> copy_and_hash(int source, int target)
{
    // The hash sees the same pieces that are written, so the source is read once and the
    // fingerprint matches the copy even if the source changes meanwhile.
    return sha256_file(source, [target](std::string_view piece) { return write_all(target, piece); });
}

struct StoredCopy {
    std::string name;
    uint64_t size = 0;
    std::string sha256;
};

// Copies into a temporary file, then gives it the first free name: a copy cut
// short (a kill, a full disk) never shows under a real name, and a file that
// appeared under the name meanwhile is never replaced.
Result<StoredCopy> copy_under_free_name(int folder, int source, std::string const& name)
{
    auto temporary = TemporaryFile::create(folder, name);
    if (!temporary)
        return unexpected(io_app_error("drive", temporary.error()));
    auto sha256 = copy_and_hash(source, temporary->get());
    if (!sha256)
        return unexpected(io_app_error("drive", sha256.error()));
    // The size is that of the copy, so it belongs to the same bytes as the fingerprint.
    struct stat info {};
    if (::fstat(temporary->get(), &info) != 0)
        return unexpected(io_app_error("drive", last_system_error()));
    auto stored = temporary->publish_under_free_name([&](unsigned number) { return free_name_candidate(name, number); });
    if (!stored)
        return unexpected(io_app_error("drive", stored.error()));
    return StoredCopy {std::move(stored).value(), static_cast<uint64_t>(info.st_size), std::move(sha256).value()};
}

}

std::string free_name_candidate(std::string const& name, unsigned number)
{
    // 0 counts as 1 here, and both leave a name that isn't empty unchanged.
    if (number <= 1 && !name.empty())
        return name;
    std::string stem = name;
    std::string extension;
    bool has_extension = false;
    // The last dot starts the extension unless it is the first character: "a.tar.gz" with 2 gives
    // "a.tar (2).gz", ".env" gives ".env (2)", and "a." keeps its dot as "a (2).".
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot != 0) {
        stem = name.substr(0, dot);
        extension = name.substr(dot + 1);
        has_extension = true;
    }
    // Only an empty name arrives without a stem; it becomes "file", then "file (2)".
    if (stem.empty())
        stem = "file";
    if (number <= 1)
        return has_extension ? stem + "." + extension : stem;
    auto candidate = stem + " (" + std::to_string(number) + ")";
    return has_extension ? candidate + "." + extension : candidate;
}

Result<AddedFile> add_file(std::string const& root_text, std::string const& subfolder, std::string const& file_text)
{
    std::error_code error;
    // canonical() fails for a path that doesn't exist, so a missing folder is reported as offline.
    // Resolving links on both sides also lets path_is_within() compare real locations.
    auto root = std::filesystem::canonical(root_text, error);
    if (error)
        return unexpected(offline_error());
    auto source = std::filesystem::canonical(file_text, error);
    if (error)
        return unexpected(io_app_error("file", error));
    // The canonical path holds no link, so none is followed from here on.
    int raw_source = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (raw_source < 0) {
        auto open_error = last_system_error();
        // O_NOFOLLOW makes open() fail with ELOOP if the last component has become a link since it
        // was resolved. That gets the same answer as anything else that isn't a regular file.
        if (open_error == std::error_code(ELOOP, std::system_category()))
            return unexpected(app_error("file", "That isn't a file."));
        return unexpected(io_app_error("file", open_error));
    }
    FileDescriptor source_file(raw_source);
    // The type is read from the descriptor, not the path, so it is that of the file read below.
    // O_NONBLOCK lets the open return at once even for a FIFO, which is then turned away here.
    struct stat info {};
    if (::fstat(source_file.get(), &info) != 0)
        return unexpected(io_app_error("file", last_system_error()));
    if (!S_ISREG(info.st_mode))
        return unexpected(app_error("file", "That isn't a file."));

    AddedFile added;
    // A file already in the folder is not written again, and `subfolder` plays no part in its
    // result.
    if (path_is_within(source, root)) {
        added.in_place = true;
        added.size = static_cast<uint64_t>(info.st_size);
        auto sha256 = sha256_file(source_file.get());
        if (!sha256)
            return unexpected(io_app_error("file", sha256.error()));
        added.sha256 = std::move(sha256).value();
        added.relative_path = relative_text(source.lexically_relative(root));
        added.filename = component_text(source.filename());
        // An empty text means that source and root are the same path, which leaves no name inside
        // the folder to report.
        if (added.relative_path.empty())
            return unexpected(bad_path_error());
        return added;
    }

    auto place = join_inside(root.native(), subfolder);
    if (!place)
        return unexpected(std::move(place).error());
    auto root_folder = open_folder(root.native());
    if (!root_folder)
        return unexpected(offline_error());
    NewFolders made;
    auto destination = open_folder_beneath(root_folder->get(), place->relative, CreateFolders::Yes, &made);
    if (!destination) {
        if (is_outside(destination.error()))
            return unexpected(bad_path_error());
        return unexpected(io_app_error("drive", destination.error()));
    }
    // The name is taken from the resolved path, so a chosen link is stored under the name of the
    // file it leads to.
    auto stored = copy_under_free_name(destination->get(), source_file.get(), source.filename().native());
    if (!stored)
        return unexpected(std::move(stored).error());
    // This must come after the copy has its name; the error returns above leave the new folders
    // unconfirmed.
    made.keep();
    added.size = stored->size;
    added.sha256 = std::move(stored->sha256);
    added.filename = component_text(stored->name);
    // For the place "a/b" and the stored name "x (2).pdf" the result is "a/b/x (2).pdf". An empty
    // place adds no leading "/".
    added.relative_path = place->relative.empty() ? std::string() : relative_text(place->relative) + "/";
    added.relative_path += added.filename;
    return added;
}

}
