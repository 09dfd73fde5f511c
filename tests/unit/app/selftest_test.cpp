/*
 * Runs the update self-test against a fake application and an in-memory feed, then checks the
 * one-line report it writes and what became of the program file. The first two tests pin the
 * quoting and the Ok/Err frame of that line. The others share a fixture: offer() puts a feed
 * answer into the fetcher, run() drives the coroutine to its end and returns the report's text,
 * and program_text() shows whether the program was replaced. Replies have to be in place before
 * run(), because the self-test fetches during that call.
 */
#include "fakes/fake_application.hpp"
#include "app/selftest.hpp"

#include "app/release_signer.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

namespace qj {
namespace {

using testing::bytes_of;
using testing::FakeApplication;
using testing::ReleaseSigner;
namespace fs = std::filesystem;

TEST(ReportText, IsQuotedAndEscapedOntoOneLine)
{
    // The expected text includes the surrounding quotes, so a case covers the delimiters as well
    // as the escapes between them.
    struct Case {
        std::string text;
        std::string quoted;
    };
    for (auto const& [text, quoted] : std::vector<Case> {
             {"no update", R"("no update")"},
             {"say \"hi\"", R"("say \"hi\"")"},
             {"C:\\path", R"("C:\\path")"},
             {"a\tb\rc\nd", R"("a\tb\rc\nd")"},
             {std::string("nul\0end", 7), R"("nul\0end")"},
             {"it's", R"("it's")"},
             {"bell\x07", R"("bell\u{7}")"},
             {"del\x7f", R"("del\u{7f}")"},
             {"caf\xc3\xa9 \xe2\x80\xa6", "\"caf\xc3\xa9 \xe2\x80\xa6\""},       // é and … are printable
             {"nb\xc2\xa0sp", R"("nb\u{a0}sp")"},                                // no-break space is not
             {"line\xe2\x80\xa8sep", R"("line\u{2028}sep")"},
             {"zw\xe2\x80\x8bj", R"("zw\u{200b}j")"},
             {"bad\xff", "\"bad\xef\xbf\xbd\""},   // a broken sequence reads as U+FFFD
         })
        EXPECT_EQ(quote_report_text(text), quoted) << text;
}

TEST(ReportText, LinesStartWithOkOrErr)
{
    // The last newline stands outside the quotes: it ends the report line and is not part of the
    // escaped message.
    EXPECT_EQ(selftest_report_line({true, "no update"}), "Ok(\"no update\")\n");
    EXPECT_EQ(selftest_report_line({false, "check: x"}), "Err(\"check: x\")\n");
}

// Answers from a map instead of the network. An address without an entry gives the error of a
// failed request, so an empty map plays an unreachable host, while an HTTP failure such as 404
// needs an entry with that status.
class FeedFetcher final : public UpdateFetcher {
public:
    asio::awaitable<Expected<FetchReply, std::string>> get(std::string url) override
    {
        auto found = replies.find(url);
        if (found == replies.end())
            co_return unexpected("error sending request for url (" + url + ")");
        // Hands out a copy and keeps the entry, so a second run() in the same test gets the same
        // answer.
        co_return found->second;
    }
    std::map<std::string, FetchReply> replies;
};

class Selftest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side apart. Removing the folder
        // first clears what an aborted run with the same id left.
        folder = fs::temp_directory_path() / ("qj-selftest-test-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        program = folder / "quorva-jyx";
        std::ofstream(program) << "old program";
        ::chmod(program.c_str(), 0755);
        report = folder / "report.txt";
        settings.feed_url = "https://updates.test/desktop/latest.json";
        // The key is the public half of the fixture's signer, so a release signed by another
        // ReleaseSigner must be refused.
        settings.key = *parse_release_key(signer.public_key_setting());
        settings.current = *parse_version("0.1.33");
        settings.target = "linux-x86_64";
        settings.program = program;
    }
    void TearDown() override { fs::remove_all(folder); }

    // The entry's platform name has to match settings.target. Only the feed address gets a reply
    // here; a test that expects a download adds the release address itself.
    void offer(std::string const& version, std::string const& signature)
    {
        auto body = nlohmann::json {
            {"version", version},
            {"platforms", {{"linux-x86_64", {{"url", "https://updates.test/release"}, {"signature", signature}}}}}};
        fetcher->replies[settings.feed_url] = FetchReply {200, bytes_of(body.dump())};
    }

    // Runs the self-test to its end and answers the report file's text.
    std::string run(std::string report_path, UpdaterFactory factory = {})
    {
        // Reset because a test may call run() several times on one application, and the count
        // checked below must belong to this run.
        application.exit_requests = 0;
        if (!factory)
            factory = [this]() -> Expected<Updater, std::string> { return Updater(settings, fetcher); };
        auto done = asio::co_spawn(application.runtime().context(),
                                   run_update_selftest(application, std::move(report_path), std::move(factory)),
                                   asio::use_future);
        // Blocks this thread until the coroutine ends, so the runtime's context has to be driven
        // by another thread. An exception from the coroutine is rethrown here.
        done.get();
        // Success or failure, the self-test asks for exactly one exit, and not for a restart even
        // after an install.
        EXPECT_EQ(application.exit_requests, 1);
        EXPECT_FALSE(application.restart_requested);
        // Reads the fixture's report, whatever report_path was: a run sent elsewhere yields an
        // empty text if no earlier run wrote that file.
        std::ifstream in(report, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string program_text()
    {
        std::ifstream in(program, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    FakeApplication application;
    ReleaseSigner signer;
    UpdaterSettings settings;
    std::shared_ptr<FeedFetcher> fetcher = std::make_shared<FeedFetcher>();
    fs::path folder;
    fs::path program;
    fs::path report;
};

TEST_F(Selftest, ReportsNoUpdateWhenNothingNewerIsOffered)
{
    // "unused" is no real signature. The run ends at the version comparison, before a signature
    // matters.
    offer("0.1.33", "unused");
    EXPECT_EQ(run(report), "Ok(\"no update\")\n");
    offer("0.1.2", "unused");   // a downgrade is no update either
    EXPECT_EQ(run(report), "Ok(\"no update\")\n");
    EXPECT_EQ(program_text(), "old program");
}

TEST_F(Selftest, InstallsASignedNewerRelease)
{
    auto release = bytes_of("new program");
    offer("0.2.0", signer.feed_signature(release));
    fetcher->replies["https://updates.test/release"] = FetchReply {200, release};
    EXPECT_EQ(run(report), "Ok(\"installed 0.2.0\")\n");
    EXPECT_EQ(program_text(), "new program");
}

TEST_F(Selftest, ReportsWhyNothingWasInstalled)
{
    auto release = bytes_of("new program");
    ReleaseSigner stranger(9);
    struct Case {
        char const* what;
        std::function<void()> arrange;
        std::string line;
    };
    // The cases run in this order on one fetcher. The first empties the map, and the later ones
    // overwrite the entries they depend on. The prefix in the expected line, check or install,
    // tells which stage failed.
    std::vector<Case> cases {
        {"unreachable feed", [&] { fetcher->replies.clear(); },
         "Err(\"check: the update feed cannot be reached: error sending request for url "
         "(https://updates.test/desktop/latest.json)\")\n"},
        {"feed that is not JSON",
         [&] { fetcher->replies[settings.feed_url] = FetchReply {200, bytes_of("<html>")}; },
         "Err(\"check: the update feed is not valid JSON\")\n"},
        {"failed download",
         [&] {
             offer("0.2.0", signer.feed_signature(release));
             fetcher->replies["https://updates.test/release"] = FetchReply {404, {}};
         },
         "Err(\"install: Download request failed with status: 404\")\n"},
        {"tampered release",
         [&] {
             offer("0.2.0", signer.feed_signature(release));
             fetcher->replies["https://updates.test/release"] = FetchReply {200, bytes_of("new programme")};
         },
         "Err(\"install: the release file does not match its signature\")\n"},
        {"wrong key id",
         [&] {
             offer("0.2.0", stranger.feed_signature(release));
             fetcher->replies["https://updates.test/release"] = FetchReply {200, release};
         },
         "Err(\"install: the release was signed with key 100F0E0D0C0B0A09, not with the release key "
         "0807060504030201\")\n"},
    };
    for (auto const& [what, arrange, line] : cases) {
        arrange();
        EXPECT_EQ(run(report), line) << what;
        EXPECT_EQ(program_text(), "old program") << what;
    }
}

TEST_F(Selftest, ReportsAnUpdaterThatCannotBeSetUp)
{
    // The factory fails before there is an updater to fetch with. Its message holds quotes and a
    // newline to show that the report still fits on one line.
    auto line = run(report, []() -> Expected<Updater, std::string> {
        return unexpected(std::string("the update feed must use https: \"http://x\"\n"));
    });
    EXPECT_EQ(line, "Err(\"updater: the update feed must use https: \\\"http://x\\\"\\n\")\n");
}

TEST_F(Selftest, StillEndsTheProgramWhenTheReportCannotBeWritten)
{
    offer("0.1.33", "unused");
    // Neither path can be written: one is empty, the other lies in a folder that does not exist.
    // The returned text is ignored; what counts are the exit checks inside run().
    run("");
    run((folder / "missing" / "report.txt").string());
    EXPECT_FALSE(fs::exists(report));
}

TEST_F(Selftest, TheConfiguredUpdaterNeedsAFeedAndAKey)
{
    ::unsetenv("QJ_TEST_UPDATER_FEED_URL");
    ::unsetenv("QJ_TEST_UPDATER_PUBLIC_KEY");
    application.mutable_config().updater = {};
    EXPECT_EQ(run(report.string(), [this] { return configured_updater(application); }),
              "Err(\"updater: no update feed is configured\")\n");
}

}
}
