/*
 * Tests the start-up step on real folders below the system temp folder. The first test pins which
 * folder names count as the program's own. Sweep then runs the cleanup on a private root, with a
 * second folder outside it as a witness for what must survive. Setup builds on Sweep and points
 * the temp and data folders of the environment into that root, so that setup_app() can sweep, read
 * the saved case folders, widen the asset scope and install the menu there.
 */
#include "fakes/fake_application.hpp"
#include "app/setup.hpp"
#include "framework/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace qj {
namespace {

using testing::FakeApplication;
namespace fs = std::filesystem;

TEST(TempFolderNames, BelongToTheProgramOnlyInTheirExactForm)
{
    struct Case {
        char const* name;
        bool belongs;
    };
    // A name matches when a known prefix is followed by one or more ASCII digits and nothing else.
    // Leading zeros pass, letter case counts, and the prefix must stand at the very start.
    for (auto const& [name, belongs] : std::initializer_list<Case> {
             {"quorva-jyx-123", true},
             {"tamberon-9", true},
             {"quorva-jyx-0001", true},
             {"quorva-jyx-", false},
             {"tamberon-", false},
             {"quorva-jyx-12a", false},
             {"quorva-jyx-1 2", false},
             {"Quorva-Jyx-123", false},
             {"TAMBERON-9", false},
             {"xquorva-jyx-1", false},
             {"quorva-jyx-\xd9\xa3", false},   // an Arabic-Indic digit is no ASCII digit
             {"", false},
         })
        EXPECT_EQ(is_program_temp_folder_name(name), belongs) << name;
}

// A private system temp folder with the leftovers of earlier runs.
class Sweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("qj-setup-test-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // A sibling of root and not a child, so a sweep of root could reach it only through a
        // link.
        outside = root.string() + "-outside";
        fs::remove_all(outside);
        fs::create_directories(outside);
        std::ofstream(outside / "precious.txt") << "keep";
    }
    void TearDown() override
    {
        fs::remove_all(root);
        fs::remove_all(outside);
    }
    // The nested folder and file make the removal recursive: a sweep that deletes just empty
    // folders would leave them behind.
    fs::path folder(char const* name)
    {
        fs::create_directories(root / name / "inner");
        std::ofstream(root / name / "inner" / "file.pdf") << "x";
        return root / name;
    }

    fs::path root;
    fs::path outside;
};

TEST_F(Sweep, RemovesEarlierFoldersAndLeavesEverythingElse)
{
    folder("quorva-jyx-123");
    folder("tamberon-9");
    folder("quorva-jyx-");
    folder("quorva-jyx-12a");
    folder("Quorva-Jyx-123");
    // The name matches but the entry is a file, so the sweep has to look at the type as well.
    std::ofstream(root / "quorva-jyx-5") << "a plain file";
    // The running process's own folder matches the pattern too. It is spared only because its path
    // is passed to the sweep.
    auto own = folder("quorva-jyx-777");
    folder("tamberon-777");   // the legacy prefix with our own digits is someone else's

    sweep_earlier_temp_folders(root, own);

    for (auto gone : {"quorva-jyx-123", "tamberon-9", "tamberon-777"})
        EXPECT_FALSE(fs::exists(root / gone)) << gone;
    for (auto kept : {"quorva-jyx-", "quorva-jyx-12a", "Quorva-Jyx-123", "quorva-jyx-5", "quorva-jyx-777"})
        EXPECT_TRUE(fs::exists(root / kept)) << kept;
    EXPECT_TRUE(fs::exists(own / "inner" / "file.pdf"));
}

TEST_F(Sweep, NeverFollowsALink)
{
    // A link of the matching form, and a link inside a removed folder: both
    // go, what they point to stays.
    fs::create_directory_symlink(outside, root / "quorva-jyx-41");
    auto earlier = folder("quorva-jyx-42");
    fs::create_directory_symlink(outside, earlier / "inner" / "link-to-outside");
    fs::create_symlink(outside / "precious.txt", earlier / "file-link");

    // The folder named as our own does not exist here, and the sweep has to manage without it.
    sweep_earlier_temp_folders(root, root / "quorva-jyx-1");

    // is_symlink() looks at the link itself, where exists() would follow it and answer for the
    // outside folder.
    EXPECT_TRUE(fs::is_symlink(root / "quorva-jyx-41")) << "a link is not a folder of ours";
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

TEST_F(Sweep, ATempRootThatIsMissingOrNoFolderIsPassedOver)
{
    auto earlier = folder("quorva-jyx-9");
    std::ofstream(root / "quorva-jyx-7") << "a plain file";

    sweep_earlier_temp_folders(root / "missing", root / "missing" / "quorva-jyx-1");
    // Here the root is a plain file, and its own name matches the pattern, yet it must stay.
    sweep_earlier_temp_folders(root / "quorva-jyx-7", root / "quorva-jyx-7" / "quorva-jyx-1");

    EXPECT_FALSE(fs::exists(root / "missing"));
    EXPECT_TRUE(fs::is_regular_file(root / "quorva-jyx-7"));
    // Nothing beside the named root is swept in its place.
    EXPECT_TRUE(fs::exists(earlier / "inner" / "file.pdf"));
}

// setup_app as start-up runs it, with the temp and data folders moved into the test's own.
class Setup : public Sweep {
protected:
    void SetUp() override
    {
        // Has to run before TMPDIR is set: temp_directory_path() reads that variable, and root is
        // empty until this call returns.
        Sweep::SetUp();
        for (auto name : {"TMPDIR", "XDG_DATA_HOME"})
            if (char const* value = std::getenv(name))
                saved_environment.emplace_back(name, value);
        ::setenv("TMPDIR", root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::unsetenv("TB_UPDATE_SELFTEST");
    }
    void TearDown() override
    {
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_DATA_HOME");
        // Both variables are unset first and only those that had a value are set again, so one
        // that was absent before the test is absent after it.
        for (auto const& [name, value] : saved_environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        Sweep::TearDown();
    }
    // Writes the text as given, so a test can also save JSON of the wrong shape.
    void save_case_folders(std::string const& text)
    {
        auto folder = root / "data" / application.config().identifier;
        fs::create_directories(folder);
        std::ofstream(folder / "case-folders.json") << text;
    }
    FakeApplication application;
    std::vector<std::pair<std::string, std::string>> saved_environment;
};

TEST_F(Setup, SweepsAllowsTheSavedCaseFoldersAndInstallsTheMenu)
{
    folder("quorva-jyx-123");
    auto own = process_temp_dir();
    // Stops the test if the moved TMPDIR had no effect, before it creates and later deletes a
    // folder in the real temp folder.
    ASSERT_EQ(own.parent_path(), root);
    fs::create_directories(own);
    auto case_folder = root / "Harrow v Calder";
    fs::create_directories(case_folder / "Pleadings");
    std::ofstream(case_folder / "Pleadings" / "complaint.pdf") << "x";
    // The first saved folder does not exist, like a drive that is no longer attached. It must not
    // keep the second from being allowed.
    save_case_folders(nlohmann::json::array({(root / "unplugged").string(), case_folder.string()}).dump());

    auto result = setup_app(application);
    ASSERT_TRUE(result) << result.error();

    // The sweep runs on the blocking pool, out of the first page's way.
    for (int wait = 0; wait < 500 && fs::exists(root / "quorva-jyx-123"); wait++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above gives up after 500 waits of 10 ms, about five seconds, so a sweep that does
    // not come fails here instead of hanging the test.
    EXPECT_FALSE(fs::exists(root / "quorva-jyx-123"));
    EXPECT_TRUE(fs::exists(own));
    // The file lies in a subfolder, so allowing a case folder has to cover the tree below it.
    EXPECT_TRUE(application.asset_scope().is_allowed(case_folder / "Pleadings" / "complaint.pdf"));
    EXPECT_FALSE(application.asset_scope().is_allowed(outside / "precious.txt"));
    ASSERT_TRUE(application.installed_menu);
    EXPECT_EQ(application.installed_menu->submenus.size(), 6u);

    ASSERT_TRUE(application.menu_handler);
    // Goes through the handler that setup_app() installed, which passes the item's id on to the
    // windows as one event.
    application.choose_menu_item("edit.find");
    ASSERT_EQ(application.fake_windows.emitted.size(), 1u);
    EXPECT_EQ(application.fake_windows.emitted[0].payload, "edit.find");
    EXPECT_EQ(application.exit_requests, 0) << "no self-test without TB_UPDATE_SELFTEST";
    fs::remove_all(own);
}

TEST_F(Setup, AMalformedCaseFolderListAllowsNothingAndFailsNothing)
{
    auto case_folder = root / "case";
    fs::create_directories(case_folder);
    std::ofstream(case_folder / "a.txt") << "x";
    save_case_folders("{\"not\": \"a list\"}");
    // The setup still succeeds: an unreadable list costs the saved permissions, not the start of
    // the program.
    ASSERT_TRUE(setup_app(application));
    EXPECT_FALSE(application.asset_scope().is_allowed(case_folder / "a.txt"));
}

TEST_F(Setup, AMenuTheFrameworkRefusesStopsTheSetupBeforeTheHandler)
{
    application.fail_set_menu = "the menu bar is gone";
    auto result = setup_app(application);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the menu bar is gone");
    // Shows the order of the steps: the handler is installed only once the menu has been accepted.
    EXPECT_FALSE(application.menu_handler);
}

}
}
