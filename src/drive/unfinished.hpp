#pragma once

// Files the program writes beside the user's own files appear under their
// final name only whole. The bytes go first to a hidden temporary file that
// no user file can be: "." + the target's name + "." + 16 random hex digits +
// ".partial" (".download" for downloads), created exclusively and locked while
// it is written. Until it is published or removed, a record of it sits in the
// journal folder (in the application data folder), so that the next start
// removes what a killed run left behind: only files a record names, only
// under such a name, and only when no running process holds their lock.

#include "drive/files.hpp"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qj {

enum class TemporaryKind { Partial, Download };

// A name this module makes: never a name a user's file carries by chance.
bool is_temporary_file_name(std::string_view name);

// Where temporary files are recorded from now on; nothing is recorded while
// it is unset (start-up sets it, tests may).
void set_unfinished_journal(std::optional<std::filesystem::path> folder);
std::optional<std::filesystem::path> unfinished_journal();

class TemporaryFile {
public:
    // A new temporary file for `target_name` in `folder` (the descriptor is
    // duplicated; the caller may close its own).
    [[nodiscard]] static IoResult<TemporaryFile> create(int folder, std::string const& target_name,
                                                        TemporaryKind kind = TemporaryKind::Partial);
    // Removes the file unless it was published.
    ~TemporaryFile();
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(TemporaryFile const&) = delete;

    // The descriptor to write to.
    int get() const { return m_file.get(); }
    std::string const& name() const { return m_name; }

    // Flushes it to the disk and renames it over `target` in its folder,
    // replacing what is there. On failure the temporary file is removed.
    [[nodiscard]] std::error_code replace(std::string const& target);
    // Flushes it and gives it the first of `candidate(1)`, `candidate(2)`, …
    // that no file has, never replacing one, even one that appeared while the
    // bytes were written; answers that name. On failure it is removed.
    [[nodiscard]] IoResult<std::string> publish_under_free_name(std::function<std::string(unsigned)> const& candidate);
    // Removes it now.
    void discard();

private:
    TemporaryFile() = default;
    std::error_code flush();
    void done();

    FileDescriptor m_folder;
    FileDescriptor m_file;
    std::string m_name;
    std::optional<std::filesystem::path> m_record;
    bool m_finished = false;
};

// Removes the temporary files that runs before this one left behind (see
// above) and their records. Safe to call while this process writes.
void remove_unfinished_files();

}
