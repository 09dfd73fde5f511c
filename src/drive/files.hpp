#pragma once

// File access inside a case folder. Every open starts from the case folder's
// own descriptor and may not leave it: a link inside the folder that points
// outside is refused (openat2 with RESOLVE_BENEATH, and where the kernel will
// not follow a link that way, a canonical check by component). Files the
// shell creates are opened without following links.

#include "drive/chosen.hpp"
#include "framework/expected.hpp"
#include "framework/file_descriptor.hpp"
#include "framework/shared_answer.hpp"

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace qj {

// Failures of the case-folder layer that have no system error number.
enum class DriveFailure {
    Outside = 1,   // a link would lead out of the case folder
    NotAFile,      // a pipe, socket or device where a file was expected
    TooLarge,      // more data than the shell will hold in memory
};
std::error_category const& drive_failure_category();
std::error_code make_error_code(DriveFailure failure);

template<typename T>
using IoResult = Expected<T, std::error_code>;

std::error_code last_system_error();
// Nothing under that name: a missing file or folder on the way.
bool is_not_found(std::error_code const& error);
bool is_outside(std::error_code const& error);

// Moves its descriptor; closes it at the end.
// The folder at `path` (a link to a folder counts), opened as a reference.
[[nodiscard]] IoResult<FileDescriptor> open_folder(std::string const& path);

// Opens `relative` ("/" between plain names; empty names the folder itself)
// beneath the folder `folder`; DriveFailure::Outside when it would leave it.
[[nodiscard]] IoResult<FileDescriptor> open_beneath(int folder, std::string const& relative, int flags);

// The folders a write or copy made on its way to its file. Unless kept, they
// are removed again when this goes, deepest first and each only while it is
// empty: a write or copy that failed leaves no folder behind, and a folder
// that something else filled meanwhile stays.
class NewFolders {
public:
    NewFolders() = default;
    ~NewFolders();
    NewFolders(NewFolders const&) = delete;
    NewFolders& operator=(NewFolders const&) = delete;

    // The folder `name` made in the folder `parent` (whose descriptor is copied).
    void made(int parent, std::string name);
    void keep() { m_made.clear(); }

private:
    std::vector<std::pair<FileDescriptor, std::string>> m_made;
};

enum class CreateFolders { No, Yes };
// The folder `relative` beneath `folder`, created with its missing parents when
// asked; the folders made are noted in `made` when given.
[[nodiscard]] IoResult<FileDescriptor> open_folder_beneath(int folder, std::string const& relative,
                                                         CreateFolders create, NewFolders* made = nullptr);

// The file of a case folder opened for reading; a folder answers EISDIR and
// anything else that is not a regular file DriveFailure::NotAFile.
[[nodiscard]] IoResult<FileDescriptor> open_case_file(CasePath const& place);

// Reads from the current offset to the end, or until `limit` bytes.
[[nodiscard]] IoResult<std::string> read_all(int descriptor, size_t limit = std::string::npos);
// The same, read straight into shared memory for the page (a large answer
// then has no copy of its own in the program), and whether it is all UTF-8,
// checked piece by piece as it is read: the shared memory is never read back.
struct SharedRead {
    SharedAnswerBuffer bytes;
    bool utf8 = true;
};
[[nodiscard]] IoResult<SharedRead> read_all_shared(int descriptor, size_t limit);

// The sibling name a two-step write goes through: the extension (after the
// last "." that is not the first character) replaced by "partial", or
// ".partial" appended.
std::string partial_file_name(std::string const& file_name);

// Writes `content` to the partial file of `file_name` in `folder`, then
// renames it over `file_name`. The target is untouched until the rename; a
// failed write leaves the partial file behind. Writes that share a partial
// file (x.json and x.txt) run one after the other.
[[nodiscard]] std::error_code write_two_step(int folder, std::string const& file_name, std::string_view content);

}

template<>
struct std::is_error_code_enum<qj::DriveFailure> : std::true_type {
};
