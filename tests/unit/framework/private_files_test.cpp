/*
 * Checks file modes in a real temporary folder: what the process creates for itself is closed to
 * other users, what it creates for the user gets the modes the user's umask would give, and an
 * existing tree can be closed afterwards. The umask belongs to the whole process, so the fixture
 * sets a known 022 first and puts the old one back at the end.
 */
#include "framework/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace qj {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(fs::path const& path)
{
    // lstat reads a link itself and not its target. The mask below keeps the setuid, setgid and
    // sticky bits too, so a stray one fails the comparison.
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class PrivateFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qj-private-test-XXXXXX";
        root = mkdtemp(pattern);
        saved = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(saved);
        fs::remove_all(root);
    }
    fs::path root;
    mode_t saved = 022;
};

TEST_F(PrivateFiles, WhatTheProgramMakesIsPrivateAndWhatItMakesForTheUserFollowsTheUsersUmask)
{
    make_new_files_private();
    // The user's umask is still reported after the process has switched to a stricter one.
    EXPECT_EQ(user_umask(), 022);
    std::ofstream(root / "local-storage.sqlite3-wal") << "draft";
    fs::create_directory(root / "WebsiteData");
    EXPECT_EQ(mode_of(root / "local-storage.sqlite3-wal"), 0600);
    EXPECT_EQ(mode_of(root / "WebsiteData"), 0700);

    // A case folder's file and folder, made by the shell for the user.
    int file = ::open((root / "exhibit.pdf").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(file, 0);
    give_user_mode(file);
    ::close(file);
    int folder = ::open(root.c_str(), O_PATH | O_DIRECTORY);
    ASSERT_EQ(::mkdirat(folder, "Evidence", 0777), 0);
    give_user_folder_mode(folder, "Evidence");
    ::close(folder);
    // 0666 without the bits of 022 is 0644, and 0777 without them is 0755.
    EXPECT_EQ(mode_of(root / "exhibit.pdf"), 0644);
    EXPECT_EQ(mode_of(root / "Evidence"), 0755);
}

TEST_F(PrivateFiles, AnOlderProfileIsTightenedWithoutFollowingLinks)
{
    auto profile = root / "com.quorvajyx.desktop";
    fs::create_directories(profile / "WebsiteData" / "LocalStorage");
    std::ofstream(profile / "case-folders.json") << "[]";
    std::ofstream(profile / "WebsiteData" / "LocalStorage" / "app_localhost_0.localstorage") << "draft";
    auto program = profile / "helper";
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, static_cast<fs::perms>(0755));
    auto outside = root / "shared.txt";
    std::ofstream(outside) << "not the program's";
    fs::permissions(outside, static_cast<fs::perms>(0644));
    fs::create_symlink(outside, profile / "link");
    for (auto const& folder : {profile, profile / "WebsiteData", profile / "WebsiteData" / "LocalStorage"})
        fs::permissions(folder, static_cast<fs::perms>(0755));

    make_tree_private(profile);
    EXPECT_EQ(mode_of(profile), 0700);
    EXPECT_EQ(mode_of(profile / "WebsiteData"), 0700);
    EXPECT_EQ(mode_of(profile / "WebsiteData" / "LocalStorage"), 0700);
    EXPECT_EQ(mode_of(profile / "WebsiteData" / "LocalStorage" / "app_localhost_0.localstorage"), 0600);
    EXPECT_EQ(mode_of(profile / "case-folders.json"), 0600);
    // The owner's bits stay and the others go: 0755 becomes 0700, so the helper can still be run,
    // while the plain files go from 0644 to 0600.
    EXPECT_EQ(mode_of(program), 0700);
    EXPECT_EQ(mode_of(outside), 0644) << "a link's target is left alone";

    make_tree_private(root / "missing");   // nothing there: nothing happens
}

}
}
