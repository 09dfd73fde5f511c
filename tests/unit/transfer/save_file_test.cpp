/*
 * Checks that saving a server response to disk happens whole or not at all. The tests run
 * save_server_file through the fixture's save(), with a scripted client in place of the network
 * and a temp folder that the application counts as chosen. A typical test scripts the reply,
 * saves, and then looks at the returned Result, the bytes at the destination, the requests the
 * client recorded and the names in the folder. The listing matters as much as the bytes, because a
 * leftover partial file shows only there. The last tests pass a shared run to several saves, to
 * see that one cancel reaches all of them.
 */
#include "transfer/save_file.hpp"

#include "fakes/full_disk.hpp"
#include "transfer_support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace qj {
namespace {

using testing::FakeApplication;
using testing::reply;
using testing::ScriptedClient;
using testing::TransferFolder;

class SaveServerFile : public ::testing::Test {
protected:
    // Without this the saves into the folder would end with not_chosen, as RefusesBeforeSending
    // shows for a folder that was not allowed.
    void SetUp() override { application.asset_scope().allow_directory(folder.path()); }

    // Blocks until the coroutine has answered, so the fixture's members and a caller's run stay
    // alive for as long as the save uses them. A null run means a save that belongs to no run.
    Result<void> save(std::string dest, std::string path = "/api/v1/matters/m1/reports/chronology?format=csv",
                      SaveRun* run = nullptr)
    {
        return testing::run_to_end(application.runtime(), save_server_file(application.runtime(), application.asset_scope(),
                                                                           client, std::move(path), std::move(dest), run));
    }

    // The result is copied into the function, so later requests get the same reply until the next
    // call. It has no effect once client.stream is set, which ScriptedClient prefers for streamed
    // requests.
    void answer(SendResult result)
    {
        client.answer = [result](TransferRequest const&) { return result; };
    }

    std::vector<std::string> names_in_folder() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no set order, so they are sorted before a test
        // compares them.
        std::sort(names.begin(), names.end());
        return names;
    }

    FakeApplication application;
    TransferFolder folder;
    ScriptedClient client;
};

TEST_F(SaveServerFile, WritesTheWholeBodyAndAnswersNull)
{
    // The explicit length of 6 keeps the zero byte and the 0xFF after it; built from the literal
    // alone the string would end after four bytes.
    answer(reply(200, std::string("a,b\n\0\xFF", 6)));
    auto dest = folder.file("chronology.csv");
    ASSERT_TRUE(save(dest));
    EXPECT_EQ(testing::read_file(dest), std::string("a,b\n\0\xFF", 6));
    auto requests = client.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/api/v1/matters/m1/reports/chronology?format=csv");
    EXPECT_FALSE(requests[0].body);
    EXPECT_FALSE(requests[0].time_limit) << "the client's standard limit";
    EXPECT_EQ(names_in_folder(), std::vector<std::string> {"chronology.csv"});
}

TEST_F(SaveServerFile, ReplacesAnExistingFileKeepingItsPermissions)
{
    auto dest = folder.file("report.docx");
    // Longer than the new body on purpose: if the three bytes of "new" were written over it
    // without cutting the file, the old tail would still be there.
    testing::write_file(dest, "an older and much longer report");
    ASSERT_EQ(::chmod(dest.c_str(), 0640), 0);
    answer(reply(200, "new"));
    ASSERT_TRUE(save(dest));
    EXPECT_EQ(testing::read_file(dest), "new");
    struct stat info {};
    ASSERT_EQ(::stat(dest.c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode holds along with the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A success without a body still counts as a download, so it empties the file and does not
    // leave "new" in place.
    answer(reply(204, ""));
    ASSERT_TRUE(save(dest));
    EXPECT_EQ(testing::read_file(dest), "");
}

TEST_F(SaveServerFile, WritesThroughALinkToTheFileItNames)
{
    auto target = folder.file("target.zip");
    auto link = folder.file("link.zip");
    testing::write_file(target, "old");
    std::filesystem::create_symlink(target, link);
    answer(reply(200, "archive"));
    ASSERT_TRUE(save(link));
    // Fails if the save put a regular file where the link was, even though reading through that
    // name would give the right bytes.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testing::read_file(target), "archive");
}

TEST_F(SaveServerFile, LeavesTheDestinationAsItWasWhenTheDownloadFails)
{
    auto dest = folder.file("export.zip");
    testing::write_file(dest, "the earlier export");
    // The status is a success and twelve bytes reach the receiver before the failure is known, so
    // the destination must stay untouched even after data has come in.
    TransferReply broken;
    broken.status = 200;
    broken.body = "half an arch";
    broken.body_failure = http::Failure {http::FailureKind::Body, "http://127.0.0.1:9/api/v1/x"};
    struct Case {
        SendResult answer;
        AppError error;
    };
    // A JSON error body supplies its own code and message, an empty one falls back to "http" and
    // the status, and a body that breaks off becomes "network". Failures without a reply hand on
    // their own error unchanged.
    for (auto const& [result, error] :
         {Case {reply(404, R"({"error":{"code":"not_found","message":"That export is gone."}})"),
                app_error("not_found", "That export is gone.", 404)},
          Case {reply(401, ""), app_error("http", "The server answered 401.", 401)},
          Case {broken, app_error("network", "Can't reach Quorva Jyx: request or response body error for url (http://127.0.0.1:9/api/v1/x)")},
          Case {testing::no_reply(), testing::no_reply().error().error},
          Case {testing::signed_out(), app_error("signed_out", "Signed out.", 401)}}) {
        answer(result);
        auto saved = save(dest, "/api/v1/x");
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), error);
        EXPECT_EQ(testing::read_file(dest), "the earlier export");
    }
    EXPECT_EQ(client.requests().size(), 5u) << "a 401 is not sent again";
    EXPECT_EQ(names_in_folder(), std::vector<std::string> {"export.zip"});
}

TEST_F(SaveServerFile, RefusesBeforeSending)
{
    TransferFolder elsewhere;
    auto bad_path = save(folder.file("a.csv"), "/api/v1/../auth/token");
    ASSERT_FALSE(bad_path);
    EXPECT_EQ(bad_path.error().code, "bad_path");
    // The other temp folder exists but was not passed to allow_directory.
    auto not_chosen = save(elsewhere.file("a.csv"));
    ASSERT_FALSE(not_chosen);
    EXPECT_EQ(not_chosen.error().code, "not_chosen");
    EXPECT_TRUE(client.requests().empty());
}

TEST_F(SaveServerFile, AFolderAtTheDestinationIsAFileErrorAndLeavesNothingBehind)
{
    std::filesystem::create_directory(folder.path() / "exports");
    answer(reply(200, "bytes"));
    auto saved = save(folder.file("exports"));
    ASSERT_FALSE(saved);
    // 21 is EISDIR on Linux, and the expected text carries that number, so it is tied to the
    // platform.
    EXPECT_EQ(saved.error(), app_error("file", "Is a directory (os error 21)"));
    EXPECT_EQ(names_in_folder(), std::vector<std::string> {"exports"});
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "exports"));
}


// Runs on the full disk that the test below makes.
TEST_F(SaveServerFile, FullDiskChild)
{
    auto disk = testing::full_disk_dir();
    if (!disk)
        GTEST_SKIP() << "runs only inside SaveServerFileOnAFullDisk.StopsWithTheFileErrorAndLeavesNoPartialFile";
    // The disk lies outside the fixture's folder, so the permission from SetUp does not cover it.
    application.asset_scope().allow_directory(*disk);
    auto dest = (*disk / "export.zip").string();
    testing::write_file(dest, "the earlier export");
    client.stream = [](TransferRequest const&) -> Expected<testing::StreamScript, SendFailure> {
        // Sixteen pieces of 256 KiB make 4 MiB, which the test counts on being more than the disk
        // can take. The write then fails while the body is streaming.
        return testing::StreamScript {200, std::vector<std::string>(16, std::string(256 * 1024, 'z')), std::nullopt};
    };
    auto saved = save(dest);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), app_error("file", "No space left on device (os error 28)"));
    EXPECT_EQ(testing::read_file(dest), "the earlier export");
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(*disk))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> {"export.zip"}) << "no partial file is left";
}

TEST(SaveServerFileOnAFullDisk, StopsWithTheFileErrorAndLeavesNoPartialFile)
{
    // The child is picked by its suite and test name as text, so renaming FullDiskChild means
    // changing this string too.
    QJ_RUN_ON_FULL_DISK("SaveServerFile.FullDiskChild");
}


TEST_F(SaveServerFile, CancellingARunStopsItsDownloadAndTakesBackWhatItSaved)
{
    auto earlier = folder.file("notes.txt");
    testing::write_file(earlier, "kept");
    SaveRuns runs;
    auto run = runs.ensure("export-1");
    answer(reply(200, "part one"));
    ASSERT_TRUE(save(folder.file("Acme - part 1 of 3.zip"), "/api/v1/matters/m1/export/parts/1", run.get()));

    // The cancel arrives while part 2 streams in.
    client.stream = [&](TransferRequest const&) -> Expected<testing::StreamScript, SendFailure> {
        // ScriptedClient records the request before it calls this and hands over the pieces
        // afterwards. Part 2 therefore counts as requested, and the cancel is in force before its
        // first piece arrives.
        runs.cancel("export-1");
        return testing::StreamScript {200, {"part ", "two"}, std::nullopt};
    };
    auto stopped = save(folder.file("Acme - part 2 of 3.zip"), "/api/v1/matters/m1/export/parts/2", run.get());
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code, "cancelled");
    // Part 1 had been saved whole and still goes, while notes.txt, which the run did not write,
    // stays.
    EXPECT_EQ(names_in_folder(), std::vector<std::string> {"notes.txt"}) << "no part, saved or partial, is left";
    EXPECT_EQ(testing::read_file(earlier), "kept");

    auto refused = save(folder.file("Acme - part 3 of 3.zip"), "/api/v1/matters/m1/export/parts/3", run.get());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), save_cancelled_error());
    EXPECT_EQ(client.requests().size(), 2u) << "a cancelled run asks for nothing more";
    EXPECT_EQ(names_in_folder(), std::vector<std::string> {"notes.txt"});
}

TEST_F(SaveServerFile, ARunCancelledBeforeItStartsSavesNothing)
{
    SaveRuns runs;
    // The id is cancelled before ensure() has been called for it, so the cancel has to be
    // remembered for a run that comes later.
    runs.cancel("export-2");
    answer(reply(200, "part one"));
    EXPECT_FALSE(save(folder.file("part 1.zip"), "/api/v1/matters/m1/export/parts/1", runs.ensure("export-2").get()));
    EXPECT_TRUE(names_in_folder().empty());
    EXPECT_TRUE(client.requests().empty());
}
}
}
