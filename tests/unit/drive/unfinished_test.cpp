// Temporary files beside the user's files: what they may be named, how they
// are published, and what the next start removes after a killed run.

#include "drive/drive_support.hpp"
#include "drive/files.hpp"
#include "drive/unfinished.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qj::testing {
namespace {

namespace fs = std::filesystem;

// The journal setting outlives the fixture object, so SetUp points it at a folder of this test's
// own and TearDown clears it again.
class TemporaryFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(case_folder);
        set_unfinished_journal(journal);
        auto opened = open_folder(case_folder.string());
        ASSERT_TRUE(opened);
        // Moved into the member so the descriptor stays open for the whole test; create() is
        // handed only the raw number from get().
        folder = std::move(*opened);
    }
    void TearDown() override { set_unfinished_journal(std::nullopt); }

    // The names of the temporary files in the case folder.
    std::set<std::string> temporary_names() const
    {
        // Goes by the name alone, so a user's file with a matching name is counted too. The
        // killed-run test relies on that.
        std::set<std::string> found;
        for (auto const& name : names_in(case_folder))
            if (is_temporary_file_name(name))
                found.insert(name);
        return found;
    }

    // Must stay the first member: the two paths below are built from it during construction.
    TempFolder temp;
    fs::path case_folder = temp / "Case";
    fs::path journal = temp / "data" / "unfinished";
    FileDescriptor folder;
};

TEST(TemporaryFileNames, OnlyTheNamesThisProgramMakes)
{
    struct Case {
        char const* name;
        bool ours;
    };
    // The accepted form is a leading dot, a base name, a dot, sixteen lowercase hex digits, then
    // .partial or .download. The last five false rows each break one part: no leading dot,
    // capitals, fifteen digits, a hyphen for the dot, a cut-off suffix.
    for (auto [name, ours] : {Case {".motion.json.0123456789abcdef.partial", true},
                              Case {".export.zip.0123456789abcdef.download", true},
                              Case {".x.0123456789abcdef.partial", true},
                              Case {"motion.partial", false},
                              Case {".motion.partial", false},
                              Case {"x.0123456789abcdef.partial", false},
                              Case {".x.0123456789ABCDEF.partial", false},
                              Case {".x.0123456789abcde.partial", false},
                              Case {".x-0123456789abcdef.partial", false},
                              Case {".x.0123456789abcdef.part", false}})
        EXPECT_EQ(is_temporary_file_name(name), ours) << name;
}

TEST_F(TemporaryFiles, ReplacingPublishesTheWholeFileAndLeavesNoRecord)
{
    write_file(case_folder / "motion.json", "old");
    auto temporary = TemporaryFile::create(folder.get(), "motion.json");
    ASSERT_TRUE(temporary);
    EXPECT_TRUE(is_temporary_file_name(temporary->name())) << temporary->name();
    EXPECT_TRUE(temporary->name().starts_with(".motion.json.")) << "the user can tell what it belongs to";
    // The record exists before the first byte is written, so a kill at any later point leaves
    // something for the next start to find.
    EXPECT_EQ(names_in(journal).size(), 1u);
    // The results of write_all and replace test true on failure, hence ASSERT_FALSE for success.
    ASSERT_FALSE(write_all(temporary->get(), "new"));
    EXPECT_EQ(read_file(case_folder / "motion.json"), "old");
    ASSERT_FALSE(temporary->replace("motion.json"));
    EXPECT_EQ(read_file(case_folder / "motion.json"), "new");
    EXPECT_EQ(names_in(case_folder), (std::set<std::string> {"motion.json"}));
    EXPECT_TRUE(names_in(journal).empty());

    // One that is dropped takes its bytes and its record with it.
    {
        // The inner scope makes the destructor run before the checks below, without any
        // publishing.
        auto dropped = TemporaryFile::create(folder.get(), "motion.json");
        ASSERT_TRUE(dropped);
        ASSERT_FALSE(write_all(dropped->get(), "half"));
    }
    EXPECT_EQ(names_in(case_folder), (std::set<std::string> {"motion.json"}));
    EXPECT_TRUE(names_in(journal).empty());
}

TEST_F(TemporaryFiles, PublishingUnderAFreeNameNeverReplacesAFileThatAppearedMeanwhile)
{
    auto temporary = TemporaryFile::create(folder.get(), "exhibit.bin");
    ASSERT_TRUE(temporary);
    ASSERT_FALSE(write_all(temporary->get(), "the copy"));
    // Takes the name after create() but before publishing, so a check made only at creation would
    // miss it.
    write_file(case_folder / "exhibit.bin", "arrived during the copy");
    // Candidates are numbered from 1: the first call gives the plain name, which is taken, and the
    // second gives "exhibit (2).bin", which is free and is returned.
    auto name = temporary->publish_under_free_name(
        [](unsigned number) { return number == 1 ? std::string("exhibit.bin") : "exhibit (" + std::to_string(number) + ").bin"; });
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "exhibit (2).bin");
    EXPECT_EQ(read_file(case_folder / "exhibit.bin"), "arrived during the copy");
    EXPECT_EQ(read_file(case_folder / "exhibit (2).bin"), "the copy");
    EXPECT_TRUE(temporary_names().empty());
}

TEST_F(TemporaryFiles, TheNextStartRemovesWhatAKilledRunLeftAndNothingElse)
{
    // A user's file under a name like ours that no record names, and a record
    // that names a user's file: neither is touched.
    write_file(case_folder / ".notes.0123456789abcdef.partial", "the user's");
    write_file(case_folder / "report.pdf", "the user's report");
    // A record holds the path of its file. This one must be dropped while the file it names stays,
    // because report.pdf does not have the form of a temporary name.
    write_file(journal / "1-planted", (case_folder / "report.pdf").string());

    // Another run that writes a temporary file, then is killed mid-write.
    int ready[2];
    // The pipe holds the parent back until the child has written its bytes; otherwise the checks
    // could run before the file exists.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Still in scope when the child pauses, so it is neither published nor dropped. SIGKILL
        // runs no destructors, which leaves both file and record behind.
        auto temporary = TemporaryFile::create(folder.get(), "big-exhibit.bin");
        bool made = temporary && !write_all(temporary->get(), std::string(100'000, 'x'));
        char done = made ? 'y' : 'n';
        (void)!::write(ready[1], &done, 1);
        ::pause();
        ::_exit(0);
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(done, 'y');
    // The user's look-alike plus the child's file.
    ASSERT_EQ(temporary_names().size(), 2u);

    // While that run is alive its file is in use and stays.
    remove_unfinished_files();
    EXPECT_EQ(temporary_names().size(), 2u);

    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    // Runs only after waitpid, when the writer is certain to be gone and the kernel has closed its
    // descriptors.
    remove_unfinished_files();
    EXPECT_EQ(names_in(case_folder), (std::set<std::string> {".notes.0123456789abcdef.partial", "report.pdf"}));
    EXPECT_EQ(read_file(case_folder / "report.pdf"), "the user's report");
    EXPECT_TRUE(names_in(journal).empty()) << "every record was settled";
}

}
}
