#pragma once

// The updater: asks the signed release feed for a newer version, downloads the
// release and checks its minisign (Ed25519) signature against the release key
// of the build before anything touches the disk, then replaces the program
// file in one rename. Every failure leaves the running program as it was.
// The HTTP side is a port (UpdateFetcher) so the logic is tested without a
// network; tests: tests/unit/app/updater_test.cpp, tests/e2e/updater-*.

#include "framework/application.hpp"
#include "framework/config.hpp"
#include "framework/expected.hpp"

#include <asio/awaitable.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qj {

// ---- versions ----

struct Version {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    std::vector<std::string> prerelease;   // dot-separated identifiers after "-"
};

// "1.2.3", "1.2.3-beta.2", "v1.2.3+build"; build metadata is ignored.
std::optional<Version> parse_version(std::string_view text);
// Semantic-version precedence: negative, zero or positive.
int compare_versions(Version const& left, Version const& right);

// ---- minisign ----

struct ReleaseKey {
    std::array<uint8_t, 8> key_id {};
    std::array<uint8_t, 32> public_key {};
};

// The release key of the build: Base64 of a minisign public-key file, or the
// key line of such a file on its own.
Expected<ReleaseKey, std::string> parse_release_key(std::string_view text);

// Checks `file` against a signature as the feed carries it (Base64 of a
// minisign signature file): the key id must be the release key's, the
// signature must hold over the file (or its BLAKE2b-512 hash for prehashed
// signatures) and the global signature over the trusted comment.
Expected<void, std::string> verify_release_signature(std::span<uint8_t const> file, std::string_view signature,
                                                     ReleaseKey const& key);

// ---- the feed ----

struct Release {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> date;
    std::string url;
    std::string signature;
};

// The release target of this build, such as "linux-x86_64".
std::string release_target();

// Reads the feed's answer. No value: nothing newer than `current` is offered
// (a downgrade or the same version included).
Expected<std::optional<Release>, std::string> read_feed(std::string_view body, Version const& current,
                                                        std::string_view target);

// ---- installing ----

// Replaces `program` with `bytes`: written beside it with the same mode,
// flushed to disk, then renamed over it. On any failure the old file stays.
Expected<void, std::string> install_program_file(std::filesystem::path const& program, std::span<uint8_t const> bytes);

// The running program's file (/proc/self/exe resolved).
Expected<std::filesystem::path, std::string> running_program_path();

// ---- the updater ----

struct FetchReply {
    long status = 0;
    std::vector<uint8_t> body;
    // The answer was longer than the fetcher takes for that address; the body
    // is then empty.
    bool too_large = false;
};

// GET over https, trusting the built-in roots (and the test root of test builds).
class UpdateFetcher {
public:
    virtual ~UpdateFetcher() = default;
    // The text describes a failure to get any answer.
    virtual asio::awaitable<Expected<FetchReply, std::string>> get(std::string url) = 0;
};

struct UpdaterSettings {
    std::string feed_url;
    ReleaseKey key;
    Version current;
    std::string target;
    std::filesystem::path program;
};

// The settings from the built-in configuration; test builds let
// QJ_TEST_UPDATER_FEED_URL and QJ_TEST_UPDATER_PUBLIC_KEY stand in for the
// feed and the key, so a test can serve its own signed releases.
Expected<UpdaterSettings, std::string> updater_settings(BuiltInConfig const& config);

class Updater {
public:
    Updater(UpdaterSettings settings, std::shared_ptr<UpdateFetcher> fetcher);

    UpdaterSettings const& settings() const { return m_settings; }

    // A newer release, none, or why the feed could not be used.
    asio::awaitable<Expected<std::optional<Release>, std::string>> check();
    // The release file, only once its signature holds.
    asio::awaitable<Expected<std::vector<uint8_t>, std::string>> download(Release const& release);
    // Blocking file work: run it on the runtime's blocking pool.
    Expected<void, std::string> install(std::span<uint8_t const> verified_release) const;

private:
    UpdaterSettings m_settings;
    std::shared_ptr<UpdateFetcher> m_fetcher;
};

// The fetcher of the build: the built-in roots (and the test root of test
// builds, where QJ_TEST_UPDATER_ROOT_CA may name one more PEM file), a time
// limit for the feed and for the release.
std::shared_ptr<UpdateFetcher> make_update_fetcher(Application& application);

// The updater of the build: its settings from the configuration and the
// fetcher above.
Expected<Updater, std::string> configured_updater(Application& application);

}
