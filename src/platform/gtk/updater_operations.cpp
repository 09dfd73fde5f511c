/*
 * Runs the updater's steps as coroutines on the application's runtime, each answering the page
 * through its responder. They hand results on through one shared state: check records a release,
 * download fetches that release and stores its bytes, and install takes the stored bytes.
 * download_and_install needs a check first too, but keeps the bytes in its own frame and leaves
 * the stored ones alone. The state's mutex is held for brief copies and updates, except in
 * install, which keeps it for the whole installation.
 */
#include "platform/gtk/updater_operations.hpp"

namespace qj::gtk {

namespace {

using Responders = std::unique_ptr<Responder>;

// A version that is missing or not a string counts as not given, and the callers then accept
// whichever release is on record.
std::optional<std::string> version_argument(nlohmann::json const& args)
{
    auto found = args.find("version");
    if (found == args.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

}

void UpdaterOperations::check(Application& application, std::unique_ptr<Responder> responder)
{
    // The lambda captures nothing and gets all it needs as parameters: those are kept in the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. The shared pointer keeps the state alive even if this object goes first; the
    // application is a plain pointer and must outlive the work.
    application.runtime().spawn([](Application* application, std::shared_ptr<State> state,
                                   Responders responder) -> asio::awaitable<void> {
        // A check that cannot be made or whose answer is refused forgets what
        // an earlier one found: nothing is downloaded on the word of a feed
        // that no longer vouches for it.
        auto forget_found = [&state] {
            std::lock_guard lock(state->mutex);
            state->found.reset();
            state->downloaded_version.reset();
            state->downloaded.clear();
        };
        auto updater = configured_updater(*application);
        if (!updater) {
            forget_found();
            responder->reject_text(updater.error());
            co_return;
        }
        auto found = co_await updater->check();
        if (!found) {
            forget_found();
            responder->reject_text(found.error());
            co_return;
        }
        std::optional<Release> release = std::move(*found);
        {
            std::lock_guard lock(state->mutex);
            // Bytes already downloaded survive only if the feed still offers their version. With
            // 1.3.0 stored, finding 1.3.0 again keeps them, while finding 1.4.0 or no release
            // drops them.
            if (!release || !state->downloaded_version || *state->downloaded_version != release->version) {
                state->downloaded_version.reset();
                state->downloaded.clear();
            }
            // Copied rather than moved, since the answer below still reads the release. Without a
            // newer release this also clears the earlier find.
            state->found = release;
        }
        if (!release) {
            // Null tells the page that the check succeeded and found no update.
            responder->resolve(nullptr);
            co_return;
        }
        nlohmann::json answer = {
            {"version", release->version},
            {"currentVersion", application->config().version},
            {"notes", release->notes ? nlohmann::json(*release->notes) : nlohmann::json(nullptr)},
            {"date", release->date ? nlohmann::json(*release->date) : nlohmann::json(nullptr)},
        };
        responder->resolve(answer);
    }(&application, m_state, std::move(responder)));
}

asio::awaitable<Expected<UpdaterOperations::Downloaded, std::string>>
UpdaterOperations::download_found(Application* application, std::shared_ptr<State> state,
                                  std::optional<std::string> version)
{
    std::optional<Release> release;
    {
        // The release is copied out so that the lock is gone before the co_await below. A
        // std::mutex must be unlocked by the thread that locked it, and a coroutine may resume on
        // another.
        std::lock_guard lock(state->mutex);
        release = state->found;
    }
    if (!release)
        co_return unexpected(std::string("No update was found by the last check; check for updates first."));
    // Checked before any download: if 1.4.0 was found and the page asks for 1.3.0, it gets an
    // error instead of a release it did not expect.
    if (version && *version != release->version)
        co_return unexpected("The last check found " + release->version + ", not " + *version + ".");
    auto updater = configured_updater(*application);
    if (!updater)
        co_return unexpected(updater.error());
    auto bytes = co_await updater->download(*release);
    if (!bytes)
        co_return unexpected(bytes.error());
    // The updater travels with the bytes, so download_and_install can install with the one that
    // fetched them.
    co_return Downloaded {std::move(*updater), std::move(*release), std::move(*bytes)};
}

void UpdaterOperations::download(Application& application, nlohmann::json const& args,
                                 std::unique_ptr<Responder> responder)
{
    application.runtime().spawn([](Application* application, std::shared_ptr<State> state,
                                   std::optional<std::string> version, Responders responder) -> asio::awaitable<void> {
        auto downloaded = co_await download_found(application, state, version);
        if (!downloaded) {
            responder->reject_text(downloaded.error());
            co_return;
        }
        {
            // Version and bytes change under one lock, so install cannot see the version of one
            // release with the bytes of another.
            std::lock_guard lock(state->mutex);
            state->downloaded_version = downloaded->release.version;
            state->downloaded = std::move(downloaded->bytes);
        }
        responder->resolve(nullptr);
    }(&application, m_state, version_argument(args), std::move(responder)));
}

void UpdaterOperations::install(Application& application, nlohmann::json const& args,
                                std::unique_ptr<Responder> responder)
{
    application.runtime().spawn([](Application* application, std::shared_ptr<State> state,
                                   std::optional<std::string> version, Responders responder) -> asio::awaitable<void> {
        auto updater = configured_updater(*application);
        if (!updater) {
            responder->reject_text(updater.error());
            co_return;
        }
        // The verified release stays in the state until the install is done,
        // under the lock, so a check meanwhile cannot swap it.
        auto installed = co_await application->runtime().blocking([&]() -> Expected<void, std::string> {
            // Locked inside the job, so one thread both takes and releases the mutex. The captures
            // by reference hold because this coroutine stays suspended, its frame intact, until
            // the job is done.
            std::lock_guard lock(state->mutex);
            if (!state->downloaded_version)
                return unexpected(std::string("No update has been downloaded; download it first."));
            if (version && *version != *state->downloaded_version)
                return unexpected("The downloaded update is " + *state->downloaded_version + ", not " + *version + ".");
            // The stored version and bytes are not cleared afterwards, so install can be called
            // again without another download.
            return updater->install(state->downloaded);
        });
        if (!installed) {
            responder->reject_text(installed.error());
            co_return;
        }
        responder->resolve(nullptr);
    }(&application, m_state, version_argument(args), std::move(responder)));
}

void UpdaterOperations::download_and_install(Application& application, nlohmann::json const& args,
                                             std::unique_ptr<Responder> responder)
{
    application.runtime().spawn([](Application* application, std::shared_ptr<State> state,
                                   std::optional<std::string> version, Responders responder) -> asio::awaitable<void> {
        auto downloaded = co_await download_found(application, state, version);
        if (!downloaded) {
            responder->reject_text(downloaded.error());
            co_return;
        }
        // Refers into this coroutine's frame, which outlives the job below. No lock is needed, as
        // nothing else can reach these bytes; equally, a later install will not find them.
        auto& verified = *downloaded;
        auto installed =
            co_await application->runtime().blocking([&] { return verified.updater.install(verified.bytes); });
        if (!installed) {
            responder->reject_text(installed.error());
            co_return;
        }
        responder->resolve(nullptr);
    }(&application, m_state, version_argument(args), std::move(responder)));
}
}
