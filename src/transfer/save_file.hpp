#pragma once

// The download behind api_save_file: an authorized GET whose body is streamed
// to a file the user chose in a save dialog.

#include "framework/ports.hpp"
#include "framework/runtime.hpp"
#include "framework/scope.hpp"
#include "framework/app_error.hpp"
#include "transfer/client.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qj {

// Downloads that the user may stop as one, such as the parts of a case
// export. Once cancelled, the download in progress ends without a file and
// each later one is refused; the files the run saved are handed back so
// that the folder is left as it was before the run.
class SaveRun {
public:
    bool cancelled() const;
    // Marks the run cancelled and answers the files it saved.
    std::vector<std::filesystem::path> cancel();
    // Notes a saved file; false when the run was cancelled meanwhile, and
    // the caller removes the file.
    bool record(std::filesystem::path saved);

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::vector<std::filesystem::path> m_saved;
};

// The runs of the program by the id the page gave them. A run lasts as long
// as the program: it holds a few paths, and a cancel may come at any time.
class SaveRuns {
public:
    std::shared_ptr<SaveRun> ensure(std::string const& id);
    // Cancels the run (one not started yet is refused from its first
    // download) and removes the files it saved.
    void cancel(std::string const& id);

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<SaveRun>> m_runs;
};

// What a download of a cancelled run fails with.
AppError save_cancelled_error();

// Downloads the API `path` into `dest`. The destination changes only once
// the whole reply has arrived, and then at once: an interrupted download, a
// failed write (a full disk) or a cancelled `run` leaves what was there
// before, and no partial file.
[[nodiscard]] asio::awaitable<Result<void>> save_server_file(Runtime& runtime, FileAccessScope const& scope,
                                                             TransferClient& client, std::string path,
                                                             std::string dest,
                                                             SaveRun* run = nullptr);

// Writes `bytes` to a new file beside `dest`, flushes it to the disk and
// renames it over `dest` (through a link to the file it names). The file
// keeps the permissions of the one it replaces.
[[nodiscard]] Result<void> replace_file(std::string const& dest, std::string_view bytes);

}
