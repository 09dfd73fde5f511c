/*
 * Checks the folder the process keeps for temporary files: its name is derived from TMPDIR and the
 * process id, it is made on request with access for the owner alone, and it is removed with its
 * contents. An entry already at that path is reused if it is the process's own folder, and refused
 * if it is a link, a file or another user's folder. The fixture sets TMPDIR before a test asks for
 * the path.
 */
#include "framework/temp_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qj {
namespace {

namespace fs = std::filesystem;

// Points the system temp folder at a private folder for each test.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qj-temp-test-XXXXXX";
        root = mkdtemp(pattern);
        setenv("TMPDIR", root.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TMPDIR");
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(TempDir, NamedAfterTheProcessAndCreatedOnlyOnDemand)
{
    auto folder = process_temp_dir();
    EXPECT_EQ(folder, root / ("quorva-jyx-" + std::to_string(getpid())));
    EXPECT_FALSE(fs::exists(folder));
    auto created = ensure_process_temp_dir();
    ASSERT_TRUE(created) << created.error().message;
    struct stat info {};
    // lstat does not follow links, so a link to a folder would fail the check below.
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700);
    EXPECT_TRUE(ensure_process_temp_dir()) << "a second call reuses the folder";
}

TEST_F(TempDir, RefusesALinkOrAFileInItsPlace)
{
    fs::create_directory(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", process_temp_dir());
    auto linked = ensure_process_temp_dir();
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().code, "cache");
    // Takes away the link and leaves its target, making room for a plain file at the same path.
    fs::remove(process_temp_dir());
    std::ofstream(process_temp_dir()) << "x";
    EXPECT_FALSE(ensure_process_temp_dir());
}

TEST_F(TempDir, RefusesAFolderSomeoneElseOwns)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the folder to another user";
    fs::create_directory(process_temp_dir());
    ASSERT_EQ(chown(process_temp_dir().c_str(), 65534, 65534), 0);
    auto owned = ensure_process_temp_dir();
    ASSERT_FALSE(owned);
    EXPECT_EQ(owned.error().code, "cache");
}

TEST_F(TempDir, RemovalTakesEverythingAndIgnoresAnAbsentFolder)
{
    // Nothing has been made yet, so this call must pass quietly.
    remove_process_temp_dir();
    ASSERT_TRUE(ensure_process_temp_dir());
    fs::create_directory(process_temp_dir() / "inner");
    std::ofstream(process_temp_dir() / "inner" / "a.pdf") << "x";
    remove_process_temp_dir();
    EXPECT_FALSE(fs::exists(process_temp_dir()));
    EXPECT_TRUE(fs::exists(root));
}

}
}
