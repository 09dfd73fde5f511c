/*
 * Tests the updater from its parts up to the whole: version order, reading the feed, release keys,
 * signatures, replacing the program file, and last an Updater over a fake fetcher. There check()
 * turns the feed's answer into a newer release or none, and download() takes that release, fetches
 * its bytes and hands them over once the signature holds. Installing is tested apart, on scratch
 * folders. Keys and signatures come from ReleaseSigner, except in one test that uses the minisign
 * tool where it is installed.
 */
#include "app/updater.hpp"

#include "app/release_signer.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/detached.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace qj {
namespace {

using testing::bytes_of;
using testing::ReleaseSigner;
using testing::SignatureKind;
using testing::to_base64;

// The name and the process id together keep tests and parallel processes apart. What an aborted
// run left under the same name is removed first, so the caller gets an empty folder, and has to
// delete it when done.
std::filesystem::path make_scratch_folder(std::string const& name)
{
    auto folder = std::filesystem::temp_directory_path() /
                  ("qj-updater-test-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string read_file(std::filesystem::path const& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, so a missing file shows up as a failed comparison in the caller.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A text that does not parse fails the test but still yields an empty Version, so the caller's
// expression can go on. ASSERT_TRUE is no choice here, since it returns without a value.
Version version(std::string_view text)
{
    auto parsed = parse_version(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(Version {});
}

TEST(Versions, CompareBySemanticVersionPrecedence)
{
    struct Case {
        char const* left;
        char const* right;
        int order;
    };
    // Numbers compare as numbers, so 0.1.9 comes before 0.1.10. A leading v and the build data
    // after + do not count. A pre-release ranks below its release; within pre-releases a number
    // ranks below a word, and of two lists with the same start the shorter comes first.
    for (auto const& [left, right, order] : std::initializer_list<Case> {
             {"0.1.33", "0.1.33", 0},
             {"0.1.34", "0.1.33", 1},
             {"0.1.9", "0.1.10", -1},
             {"1.0.0", "0.99.99", 1},
             {"v0.2.0", "0.2.0", 0},
             {"0.2.0+build.7", "0.2.0", 0},
             {"1.0.0-beta", "1.0.0", -1},
             {"1.0.0-alpha.2", "1.0.0-alpha.10", -1},
             {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
             {"1.0.0-alpha", "1.0.0-alpha.1", -1},
         }) {
        int got = compare_versions(version(left), version(right));
        // Only the sign of the result is compared: (got > 0) - (got < 0) turns 5 into 1, 0 into 0
        // and -5 into -1.
        EXPECT_EQ((got > 0) - (got < 0), order) << left << " vs " << right;
    }
}

TEST(Versions, RefuseWhatIsNotAVersion)
{
    for (auto text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.2.3-ä", " 1.2.3"})
        EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
}

// The platform value goes in unchanged, even null or with fields missing, so a test can break just
// that part. It is filed under linux-x86_64, the target a test then has to ask for.
std::string feed_with(std::string const& version, nlohmann::json platform)
{
    return nlohmann::json {{"version", version},
                           {"notes", "Faster uploads"},
                           {"pub_date", "2025-01-02T03:04:05Z"},
                           {"platforms", {{"linux-x86_64", std::move(platform)}}}}
        .dump();
}

TEST(Feed, OffersANewerReleaseWithItsAddressAndSignature)
{
    auto body = feed_with("0.1.34", {{"url", "https://host/quorva-jyx"}, {"signature", "c2ln"}});
    auto release = read_feed(body, version("0.1.33"), "linux-x86_64");
    ASSERT_TRUE(release) << release.error();
    // The result has two layers: the outer one tells whether the feed could be read, the inner one
    // whether it offers something newer.
    ASSERT_TRUE(*release);
    EXPECT_EQ((*release)->version, "0.1.34");
    EXPECT_EQ((*release)->url, "https://host/quorva-jyx");
    EXPECT_EQ((*release)->signature, "c2ln");
    EXPECT_EQ((*release)->notes, "Faster uploads");
    EXPECT_EQ((*release)->date, "2025-01-02T03:04:05Z");
}

TEST(Feed, OffersNothingForTheSameOrAnOlderVersion)
{
    // Nothing about the platform matters then, not even a missing entry.
    for (auto offered : {"0.1.33", "0.1.32", "0.0.99", "0.1.33-rc.1"}) {
        // The null entry has neither address nor signature, so a result without an error shows
        // that the version is compared before the platform is read. 0.1.33-rc.1 counts as older,
        // being a pre-release of the current version.
        auto release = read_feed(feed_with(offered, nullptr), version("0.1.33"), "linux-x86_64");
        ASSERT_TRUE(release) << offered << ": " << release.error();
        EXPECT_FALSE(*release) << offered;
    }
}

TEST(Feed, SaysWhyAnAnswerCannotBeUsed)
{
    auto good_platform = nlohmann::json {{"url", "https://host/file"}, {"signature", "c2ln"}};
    struct Case {
        std::string body;
        std::string error;
    };
    // The third and fourth bodies have no usable platform either, so their messages show that the
    // version is read first. An empty signature is treated like a missing one.
    for (auto const& [body, error] : std::vector<Case> {
             {"<html>not found</html>", "the update feed is not valid JSON"},
             {"[1,2]", "the update feed is not a JSON object"},
             {R"({"platforms":{}})", "the update feed names no version"},
             {R"({"version":"next"})", "the update feed's version \"next\" is not a version number"},
             {nlohmann::json {{"version", "0.2.0"}, {"platforms", {{"windows-x86_64", good_platform}}}}.dump(),
              "the update feed has no release for linux-x86_64"},
             {feed_with("0.2.0", {{"signature", "c2ln"}}),
              "the update feed names no address for the linux-x86_64 release"},
             {feed_with("0.2.0", {{"url", "https://host/file"}, {"signature", ""}}),
              "the update feed holds no signature for the linux-x86_64 release"},
             {feed_with("0.2.0", {{"url", "http://host/file"}, {"signature", "c2ln"}}),
              "the release address must use https: http://host/file"},
         }) {
        auto release = read_feed(body, version("0.1.33"), "linux-x86_64");
        ASSERT_FALSE(release) << body;
        EXPECT_EQ(release.error(), error) << body;
    }
}

TEST(ReleaseKeys, ReadTheFileFormAndTheKeyLineAlike)
{
    ReleaseSigner signer;
    // A setting may hold base64 of the whole public key file, comment included, or just the key
    // line. Both must lead to the same key bytes and key id.
    auto from_file = parse_release_key(signer.public_key_setting());
    auto from_line = parse_release_key(signer.key_line());
    ASSERT_TRUE(from_file) << from_file.error();
    ASSERT_TRUE(from_line) << from_line.error();
    EXPECT_EQ(from_file->public_key, from_line->public_key);
    EXPECT_EQ(from_file->key_id, from_line->key_id);
}

TEST(ReleaseKeys, RefuseWhatIsNoMinisignKey)
{
    EXPECT_EQ(parse_release_key("").error(), "the release public key is not set");
    // The texts fail at different depths: no base64, a comment without a key line, and a key that
    // is too short. The last has the right length, 2 bytes for the algorithm, 8 for the id and 32
    // for the key, but begins with xx where Ed belongs.
    for (auto text : {std::string("not base64!"), to_base64("untrusted comment: x\n"), to_base64("Ed123"),
                      to_base64(std::string(42, 'x'))})
        EXPECT_EQ(parse_release_key(text).error(), "the release public key is not a minisign public key") << text;
}

class Signatures : public ::testing::Test {
protected:
    ReleaseSigner signer;
    // Built from signer, so it has to stay declared below it: members are initialised in the order
    // of their declaration.
    ReleaseKey key = *parse_release_key(signer.public_key_setting());
    std::vector<uint8_t> release = bytes_of("#!/bin/sh\necho new version\n");
};

TEST_F(Signatures, HoldForTheSignedFileInBothFormats)
{
    // A legacy signature covers the file itself, a prehashed one its BLAKE2b digest. The verifier
    // is not told which it gets and has to read that from the signature.
    for (auto kind : {SignatureKind::Prehashed, SignatureKind::Legacy}) {
        auto verified = verify_release_signature(release, signer.feed_signature(release, kind), key);
        EXPECT_TRUE(verified) << verified.error();
    }
}

TEST_F(Signatures, FailForATamperedRelease)
{
    auto signature = signer.feed_signature(release);
    // Flips the lowest bit of the last byte, turning the newline 0x0A into 0x0B. The length stays
    // the same, so only the content can give the change away.
    release.back() ^= 1;
    EXPECT_EQ(verify_release_signature(release, signature, key).error(),
              "the release file does not match its signature");
}

TEST_F(Signatures, FailForAnotherKeyOrAnotherKeyId)
{
    ReleaseSigner other(7);
    auto by_other = verify_release_signature(release, other.feed_signature(release), key);
    // This signature would not verify either, but the key id is compared first, so the message can
    // name both keys.
    EXPECT_EQ(by_other.error(), "the release was signed with key 0E0D0C0B0A090807, not with the release key "
                                "0807060504030201");

    // The right key id on a signature made with another key.
    ReleaseSigner same_id(1);
    // With equal ids the comparison of ids passes, and the signature check itself has to refuse
    // the release.
    EXPECT_EQ(verify_release_signature(release, same_id.feed_signature(release), key).error(),
              "the release file does not match its signature");
}

TEST_F(Signatures, FailWhenTheTrustedCommentWasChanged)
{
    // The signature over the release still holds. Only the second signature in the file, which
    // covers the trusted comment, can reveal this change. Both timestamps are 20 characters long,
    // so nothing else in the text moves.
    auto text = signer.signature_file(release);
    auto at = text.find("timestamp:1700000000");
    text.replace(at, 20, "timestamp:1900000000");
    EXPECT_EQ(verify_release_signature(release, to_base64(text), key).error(),
              "the release signature's trusted comment does not match");
}

TEST_F(Signatures, RefuseWhatIsNoSignature)
{
    // The texts fail at different depths: no base64, base64 without the lines of a signature file,
    // and the right four lines whose AAAA decodes to just 3 bytes, too few for a signature.
    for (auto text : {std::string("%%%"), to_base64("hello"),
                      to_base64("untrusted comment: a\nAAAA\ntrusted comment: b\nAAAA\n")})
        EXPECT_EQ(verify_release_signature(release, text, key).error(),
                  "the release signature is not a minisign signature");
}

// The formats are the minisign tool's own: keys and signatures it makes pass.
TEST(Minisign, ToolKeysAndSignaturesVerify)
{
    if (std::system("command -v minisign >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "minisign is not installed";
    auto folder = make_scratch_folder("minisign");
    // Works inside the scratch folder, so the key and signature files can be given by plain names
    // and land there. Output is thrown away; the exit status is the only result.
    auto run = [&](std::string const& arguments) {
        return std::system(("cd '" + folder.string() + "' && minisign " + arguments + " >/dev/null 2>&1").c_str());
    };
    // -W makes a key without a password. Otherwise the tool would ask for one and hold up the
    // test.
    ASSERT_EQ(run("-G -W -p release.pub -s release.key"), 0);
    std::ofstream(folder / "release.bin", std::ios::binary) << "the release";
    ASSERT_EQ(run("-S -s release.key -m release.bin -x hashed.minisig"), 0);
    // -l asks for the legacy format, so together with the line above both formats are covered.
    ASSERT_EQ(run("-S -l -s release.key -m release.bin -x legacy.minisig"), 0);

    auto key = parse_release_key(to_base64(read_file(folder / "release.pub")));
    ASSERT_TRUE(key) << key.error();
    auto file = bytes_of(read_file(folder / "release.bin"));
    for (auto name : {"hashed.minisig", "legacy.minisig"}) {
        auto verified = verify_release_signature(file, to_base64(read_file(folder / name)), *key);
        EXPECT_TRUE(verified) << name << ": " << verified.error();
    }
    file.push_back('!');
    // One added byte has to be enough for a refusal, which shows that the passes above did not
    // come from a check that accepts anything.
    EXPECT_FALSE(verify_release_signature(file, to_base64(read_file(folder / "hashed.minisig")), *key));
    std::filesystem::remove_all(folder);
}

class Install : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name goes into the folder name, so tests of this fixture do not share
        // a program file.
        folder = make_scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        program = folder / "quorva-jyx";
        // The mode set next, 0751, has execute bits that a newly created file does not get by
        // default, so the test can tell a mode that was kept from one that was not.
        std::ofstream(program, std::ios::binary) << "old program";
        ::chmod(program.c_str(), 0751);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::filesystem::path program;
};

TEST_F(Install, ReplacesTheProgramKeepingItsModeAndLeavesNothingBeside)
{
    auto bytes = bytes_of("new program");
    auto installed = install_program_file(program, bytes);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_file(program), "new program");
    struct stat info {};
    ASSERT_EQ(::stat(program.c_str(), &info), 0);
    // The mask 07777 drops the file type from st_mode and leaves the permission bits to compare.
    EXPECT_EQ(info.st_mode & 07777, 0751u);
    // The iterator skips the dot entries, so a count of 1 is the program alone, with no staged
    // file left over.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(Install, LeavesTheOldProgramWhenTheNewOneCannotBeWritten)
{
    // Something in the way of the staged file: the write beside fails.
    auto staged = folder / (".quorva-jyx.update-" + std::to_string(getpid()));
    // The name repeats the one install_program_file() uses for its staged file, so the two have to
    // change together. With another name nothing would be in the way and the install would
    // succeed.
    std::filesystem::create_directory(staged);
    // A file inside keeps the folder from being cleared away like an empty one.
    std::ofstream(staged / "keep") << "x";
    auto installed = install_program_file(program, bytes_of("new program"));
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().starts_with("the new program file cannot be written beside")) << installed.error();
    EXPECT_EQ(read_file(program), "old program");
}

TEST_F(Install, RefusesAProgramPathThatIsNoFile)
{
    auto installed = install_program_file(folder / "missing", bytes_of("new"));
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().starts_with("the program file ")) << installed.error();
    // The refusal must not create the program that was missing.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// ---- the updater over a fake feed ----

class FakeFetcher final : public UpdateFetcher {
public:
    asio::awaitable<Expected<FetchReply, std::string>> get(std::string url) override
    {
        requested.push_back(url);
        auto found = replies.find(url);
        // A missing entry plays a connection that failed. An answer with an HTTP error has to be
        // stored as a reply with its status.
        if (found == replies.end())
            co_return unexpected("error sending request for url (" + url + ")");
        co_return found->second;
    }
    std::map<std::string, FetchReply> replies;
    std::vector<std::string> requested;
};

// Runs one coroutine to its end on the calling thread, with a context of its own. run() returns
// when no work is left, and by then the lambda has stored the result, so its references to the
// locals here stay valid. The task has to end with a value, because the optional is read without a
// check. Using an optional also spares T a default constructor.
template<typename T>
T run_task(asio::awaitable<T> task)
{
    asio::io_context context;
    std::optional<T> result;
    asio::co_spawn(
        context, [&]() -> asio::awaitable<void> { result.emplace(co_await std::move(task)); }, asio::detached);
    context.run();
    return std::move(*result);
}

class UpdaterOverFeed : public ::testing::Test {
protected:
    // settings.program is left unset, since these tests check and download but do not install.
    UpdaterOverFeed()
    {
        settings.feed_url = "https://updates.test/desktop/latest.json";
        settings.key = *parse_release_key(signer.public_key_setting());
        settings.current = *parse_version("0.1.33");
        settings.target = "linux-x86_64";
    }
    // Signs the bytes but does not serve them. The test adds the reply for the release address
    // itself, and can thus serve bytes other than those signed.
    void offer(std::string const& version_text, std::vector<uint8_t> const& signed_bytes)
    {
        auto body = feed_with(version_text, {{"url", "https://updates.test/release"},
                                             {"signature", signer.feed_signature(signed_bytes)}});
        fetcher->replies[settings.feed_url] = FetchReply {200, bytes_of(body)};
    }

    ReleaseSigner signer;
    UpdaterSettings settings;
    std::shared_ptr<FakeFetcher> fetcher = std::make_shared<FakeFetcher>();
};

TEST_F(UpdaterOverFeed, DownloadsAndVerifiesTheOfferedRelease)
{
    auto release_bytes = bytes_of("new program");
    offer("0.2.0", release_bytes);
    fetcher->replies["https://updates.test/release"] = FetchReply {200, release_bytes};
    Updater updater(settings, fetcher);

    auto found = run_task(updater.check());
    ASSERT_TRUE(found) << found.error();
    ASSERT_TRUE(*found);
    // The release from check() brings its address and signature along, so a success here shows
    // that both came through the feed intact.
    auto downloaded = run_task(updater.download(**found));
    ASSERT_TRUE(downloaded) << downloaded.error();
    EXPECT_EQ(*downloaded, release_bytes);
}

TEST_F(UpdaterOverFeed, ReportsFeedAndDownloadFailures)
{
    // One updater serves the whole test while the replies change under it: the fetcher is shared,
    // and each check() asks for the feed again.
    Updater updater(settings, fetcher);
    auto unreachable = run_task(updater.check());
    EXPECT_EQ(unreachable.error(), "the update feed cannot be reached: error sending request for url "
                                   "(https://updates.test/desktop/latest.json)");

    // The body is valid JSON without a version, so the message shows that the status is judged
    // before the body is read.
    fetcher->replies[settings.feed_url] = FetchReply {404, bytes_of("{}")};
    EXPECT_EQ(run_task(updater.check()).error(), "the update feed answered with status: 404");
    // The third field alone makes the reply too large: the status is 200 and the body is empty.
    fetcher->replies[settings.feed_url] = FetchReply {200, {}, true};
    EXPECT_EQ(run_task(updater.check()).error(), "the update feed's answer is too large to be a feed");

    // Made by hand, without a check() before it. Its signature is no real one, which does not
    // matter because the 503 ends the download first.
    Release release {"0.2.0", std::nullopt, std::nullopt, "https://updates.test/release", "c2ln"};
    fetcher->replies[release.url] = FetchReply {503, {}};
    EXPECT_EQ(run_task(updater.download(release)).error(), "Download request failed with status: 503");
}

TEST_F(UpdaterOverFeed, RefusesATamperedDownload)
{
    offer("0.2.0", bytes_of("new program"));
    // The feed and its signature are sound and only the served bytes differ, so check() succeeds
    // and the refusal has to come from download().
    fetcher->replies["https://updates.test/release"] = FetchReply {200, bytes_of("evil program")};
    Updater updater(settings, fetcher);
    auto found = run_task(updater.check());
    ASSERT_TRUE(found && *found);
    EXPECT_EQ(run_task(updater.download(**found)).error(), "the release file does not match its signature");
}

TEST(UpdaterSettingsTest, RefuseAFeedThatIsNotHttpsOrAMissingKey)
{
    ::unsetenv("QJ_TEST_UPDATER_FEED_URL");
    ::unsetenv("QJ_TEST_UPDATER_PUBLIC_KEY");
    ReleaseSigner signer;
    BuiltInConfig config;
    config.version = "0.1.33";
    // The settings are put right one at a time, so each call gets as far as the next check: an
    // address, then https, then a key. Only the last call has all three.
    EXPECT_EQ(updater_settings(config).error(), "no update feed is configured");
    config.updater.feed_url = "http://updates.test/desktop/latest.json";
    config.updater.public_key = signer.public_key_setting();
    EXPECT_EQ(updater_settings(config).error(),
              "the update feed must use https: http://updates.test/desktop/latest.json");
    config.updater.feed_url = "https://updates.test/desktop/latest.json";
    config.updater.public_key = "";
    EXPECT_EQ(updater_settings(config).error(), "the release public key is not set");
    config.updater.public_key = signer.public_key_setting();
    auto settings = updater_settings(config);
    ASSERT_TRUE(settings) << settings.error();
    // The target is not taken from the configuration above, which sets none; it has to be the one
    // release_target() gives.
    EXPECT_EQ(settings->target, release_target());
}

}
}
