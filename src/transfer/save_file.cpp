/*
 * Writes a download or a block of bytes to a temporary file beside the destination, then renames
 * it into place. replace_file and save_server_file both go through open_partial and publish; the
 * download streams its body between the two. Downloads of one run share a SaveRun behind a mutex:
 * cancelling takes the paths recorded so far, and a file put in place after that is refused by
 * record and removed by its own download.
 */
#include "transfer/save_file.hpp"

#include "drive/chosen.hpp"
#include "drive/files.hpp"
#include "drive/unfinished.hpp"
#include "server/authorized.hpp"
#include "transfer/reply.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

namespace qj {

namespace {

AppError file_error(std::error_code const& error)
{
    return io_app_error("file", error);
}

// The file a destination names: a link is written through, as opening it
// would, so the link stays and its target gets the new bytes.
std::filesystem::path write_target(std::string const& dest)
{
    // realpath allocates the buffer, hence the free. It fails for a destination that does not
    // exist yet, and the path is then used as given.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(dest.c_str(), nullptr), &std::free);
    return resolved ? std::filesystem::path(resolved.get()) : std::filesystem::path(dest);
}

// The destination's folder and a new temporary file in it that takes the
// bytes before it is renamed over the destination.
struct PartialFile {
    std::filesystem::path target;
    std::optional<TemporaryFile> temporary;
    // Applied only when keep_mode is set, that is when a file is being replaced; a new file keeps
    // the mode its temporary file was created with.
    mode_t mode = 0666;
    bool keep_mode = false;

    int get() const { return temporary->get(); }
    void discard() { temporary->discard(); }
};

Result<std::shared_ptr<PartialFile>> open_partial(std::string const& dest)
{
    // Shared, because the receiver of a streamed body holds the partial file along with the
    // coroutine.
    auto opened = std::make_shared<PartialFile>();
    opened->target = write_target(dest);
    struct stat existing {};
    if (::stat(opened->target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return unexpected(file_error(std::make_error_code(std::errc::is_a_directory)));
        // Keeps the permission, set-ID and sticky bits and drops the file type: 0100644 becomes
        // 0644.
        opened->mode = existing.st_mode & 07777;
        opened->keep_mode = true;
    }
    // The temporary file goes into the target's own folder because a rename can't cross
    // filesystems.
    auto folder = open_folder(opened->target.parent_path());
    if (!folder)
        return unexpected(file_error(folder.error()));
    auto temporary = TemporaryFile::create(folder->get(), opened->target.filename(), TemporaryKind::Download);
    if (!temporary)
        return unexpected(file_error(temporary.error()));
    opened->temporary.emplace(std::move(*temporary));
    return opened;
}

// Flushes the partial file and renames it over the destination; any failure removes it.
Result<void> publish(PartialFile& opened)
{
    // Done before the rename, so the file never stands at the destination with other permissions
    // than the old one had.
    if (opened.keep_mode && ::fchmod(opened.get(), opened.mode) != 0) {
        // Taken before discard, whose own system calls may change the last error.
        auto error = last_system_error();
        opened.discard();
        return unexpected(file_error(error));
    }
    if (auto error = opened.temporary->replace(opened.target.filename()))
        return unexpected(file_error(error));
    return Ok {};
}

}

bool SaveRun::cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

std::vector<std::filesystem::path> SaveRun::cancel()
{
    // Flag and list change under one lock: a file is either recorded before the cancel and handed
    // back here, or refused by record afterwards. A second cancel gets an empty list.
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    return std::exchange(m_saved, {});
}

bool SaveRun::record(std::filesystem::path saved)
{
    std::lock_guard lock(m_mutex);
    if (m_cancelled)
        return false;
    m_saved.push_back(std::move(saved));
    return true;
}

std::shared_ptr<SaveRun> SaveRuns::ensure(std::string const& id)
{
    std::lock_guard lock(m_mutex);
    // Creates the run at the first mention of its id, so a cancel that comes before the first
    // download leaves a cancelled run for that download to find.
    auto& run = m_runs[id];
    if (!run)
        run = std::make_shared<SaveRun>();
    return run;
}

void SaveRuns::cancel(std::string const& id)
{
    auto saved = ensure(id)->cancel();
    for (auto const& path : saved) {
        // A file that is already gone or can't be removed does not stop the removal of the others.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

AppError save_cancelled_error()
{
    return AppError {0, "cancelled", "The download was cancelled."};
}

Result<void> replace_file(std::string const& dest, std::string_view bytes)
{
    auto opened = open_partial(dest);
    if (!opened)
        return unexpected(std::move(opened).error());
    if (auto error = write_all((*opened)->get(), bytes)) {
        (*opened)->discard();
        return unexpected(file_error(error));
    }
    return publish(**opened);
}

asio::awaitable<Result<void>> save_server_file(Runtime& runtime, FileAccessScope const& scope, TransferClient& client,
                                               std::string path, std::string dest, SaveRun* run)
{
    if (auto allowed = api_path_rule(path); !allowed)
        co_return unexpected(std::move(allowed).error());
    if (auto chosen = ensure_chosen(scope, dest); !chosen)
        co_return unexpected(std::move(chosen).error());

    auto opened = co_await runtime.blocking([&] { return open_partial(dest); });
    if (!opened)
        co_return unexpected(std::move(opened).error());
    auto partial = std::move(*opened);
    // Tested before the request goes out, so a run that is already cancelled costs no download.
    if (run && run->cancelled()) {
        partial->discard();
        co_return unexpected(save_cancelled_error());
    }

    // The body goes to the partial file as it arrives: memory holds one piece at a time.
    auto write_failure = std::make_shared<std::error_code>();
    // Returning false ends the body early. The reason stays in the run's flag or in write_failure,
    // where the checks after the send look for it.
    auto receiver = [partial, write_failure, run](std::string_view piece) {
        if (run && run->cancelled())
            return false;
        *write_failure = write_all(partial->get(), piece);
        return !*write_failure;
    };
    TransferRequest request {"GET", std::move(path)};
    auto sent = co_await client.send_streaming(std::move(request), std::move(receiver));
    auto failed = [&](AppError error) -> Result<void> {
        partial->discard();
        return unexpected(std::move(error));
    };
    // The cancel comes first, since ending the body early may make the send report a failure of
    // its own.
    if (run && run->cancelled())
        co_return failed(save_cancelled_error());
    if (!sent)
        co_return failed(std::move(sent).error().error);
    if (!sent->success())
        co_return failed(reply_error(*sent));
    // Comes before body_failure, so that a full disk is reported as the file's error and not as
    // the network's.
    if (*write_failure)
        co_return failed(file_error(*write_failure));
    if (sent->body_failure)
        co_return failed(network_error(*sent->body_failure));
    auto published = co_await runtime.blocking([&] { return publish(*partial); });
    // The path is recorded only once the file is in place. A cancel before that moment could not
    // have received it, so the removal falls to this branch.
    if (published && run && !run->record(partial->target)) {
        // Cancelled while the file went into place: it goes again.
        std::error_code ignored;
        std::filesystem::remove(partial->target, ignored);
        published = unexpected(save_cancelled_error());
    }
    co_return published;
}

}
