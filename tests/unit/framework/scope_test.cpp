/*
 * Checks which files a scope lets the program reach, against a real tree of folders and links.
 * Grants are added first, for a folder, a file or a temp prefix; a question is then answered on
 * the path's resolved form, with links followed and a missing rest appended. A path that cannot be
 * resolved is refused. The fixture builds one tree and one scope for the table, while tests of
 * other grants make a scope of their own.
 */
#include "framework/scope.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qj {
namespace {

namespace fs = std::filesystem;

class ScopeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name into this string's own buffer, so the string must be
        // changeable and outlive the call.
        auto pattern = (fs::temp_directory_path() / "qj-scope-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The system temp folder may itself lie behind a link. Without the canonical form, the
        // comparison with a resolved path further down could fail for that reason alone.
        base = fs::canonical(pattern);
        fs::create_directories(base / "chosen" / "sub");
        fs::create_directories(base / "sibling");
        fs::create_directories(base / "chosen2");
        touch(base / "chosen" / "sub" / "deep.txt");
        touch(base / "sibling" / "secret.txt");
        touch(base / "picked.txt");
        touch(base / "other.txt");
        // A link outside every chosen folder pointing into one, and links
        // inside a chosen folder pointing out of it.
        fs::create_directory_symlink(base / "chosen", base / "door");
        fs::create_directory_symlink(base / "sibling", base / "chosen" / "escape");
        // A relative target counts from the folder that holds the link, so this one leads to
        // base/sibling/secret.txt.
        fs::create_symlink("../sibling/secret.txt", base / "chosen" / "relative-escape");
        fs::create_symlink(base / "chosen" / "later.txt", base / "chosen" / "dangling-in");
        fs::create_symlink(base / "sibling" / "later.txt", base / "chosen" / "dangling-out");
        // Points to itself, so following it gets nowhere.
        fs::create_symlink("loop", base / "chosen" / "loop");
        scope.allow_directory(base / "chosen");
        scope.allow_file(base / "picked.txt");
    }
    void TearDown() override { fs::remove_all(base); }

    static void touch(fs::path const& path) { std::ofstream(path) << "x"; }

    fs::path base;
    FileAccessScope scope;
};

struct ChosenCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    char const* name;
    char const* relative;   // below the fixture's base folder
    bool allowed;
};

class ChosenPaths : public ScopeFixture, public ::testing::WithParamInterface<ChosenCase> {
};

// Each row asks about one path under the same two grants. "door/sub/deep.txt" passes because door
// leads to chosen, and "chosen/escape/secret.txt" fails because escape leads to sibling. A ".." is
// followed through folders that exist, but after a missing one it means refusal even if the text
// would stay inside, as in "chosen/missing/../sub/deep.txt".
TEST_P(ChosenPaths, AreJudgedOnTheirResolvedForm)
{
    auto const& row = GetParam();
    EXPECT_EQ(scope.is_allowed(base / row.relative), row.allowed) << row.relative;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChosenPaths,
    ::testing::Values(ChosenCase {"Folder", "chosen", true}, ChosenCase {"FileAtAnyDepth", "chosen/sub/deep.txt", true},
                      ChosenCase {"Sibling", "sibling/secret.txt", false},
                      ChosenCase {"SiblingSharingAPrefix", "chosen2", false},
                      ChosenCase {"MissingChild", "chosen/new/deeper/draft.json", true},
                      ChosenCase {"DotsAndRepeatedSeparators", "chosen/./sub//deep.txt", true},
                      ChosenCase {"DotDotInMissingTail", "chosen/missing/../../sibling/secret.txt", false},
                      ChosenCase {"DotDotInMissingTailStayingInside", "chosen/missing/../sub/deep.txt", false},
                      ChosenCase {"DotDotThroughExistingFolders", "chosen/sub/../../sibling/secret.txt", false},
                      ChosenCase {"DotDotBackInside", "sibling/../chosen/sub/deep.txt", true},
                      ChosenCase {"LinkFromOutsideIntoChosen", "door/sub/deep.txt", true},
                      ChosenCase {"LinkFromChosenToOutside", "chosen/escape/secret.txt", false},
                      ChosenCase {"MissingFileBehindLinkToOutside", "chosen/escape/new.txt", false},
                      ChosenCase {"RelativeLinkToOutside", "chosen/relative-escape", false},
                      ChosenCase {"DanglingLinkIntoChosen", "chosen/dangling-in", true},
                      ChosenCase {"DanglingLinkToOutside", "chosen/dangling-out", false},
                      ChosenCase {"LinkLoop", "chosen/loop", false}, ChosenCase {"PickedFile", "picked.txt", true},
                      ChosenCase {"UnpickedFileBesideIt", "other.txt", false}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(ScopeFixture, RefusesRelativePaths)
{
    EXPECT_FALSE(scope.is_allowed("chosen/sub/deep.txt"));
    EXPECT_FALSE(scope.is_allowed(""));
}

TEST_F(ScopeFixture, SaveDestinationIsChosenBeforeAndAfterItIsWritten)
{
    auto destination = base / "sibling" / "report.csv";
    // door leads to chosen, so the ".." after it means base, and the path ends at the same
    // report.csv.
    auto through_link = base / "door" / ".." / "sibling" / "report.csv";
    scope.allow_file(destination);
    EXPECT_TRUE(scope.is_allowed(destination));
    EXPECT_FALSE(scope.is_allowed(base / "sibling" / "report2.csv"));
    touch(destination);
    EXPECT_TRUE(scope.is_allowed(destination));
    EXPECT_TRUE(scope.is_allowed(through_link));
    EXPECT_FALSE(scope.is_allowed(base / "sibling" / "secret.txt"));
}

TEST_F(ScopeFixture, FolderAllowedThroughALinkMatchesItsCanonicalForm)
{
    // A scope without other grants, so that the answer rests on the link alone.
    FileAccessScope linked;
    linked.allow_directory(base / "door");
    EXPECT_TRUE(linked.is_allowed(base / "chosen" / "sub" / "deep.txt"));
}

TEST_F(ScopeFixture, ResolvedFormAppendsTheMissingRest)
{
    auto resolved = resolve_scope_path(base / "door" / "new" / "." / "x.txt");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, base / "chosen" / "new" / "x.txt");
    EXPECT_FALSE(resolve_scope_path(base / "chosen" / "new" / ".." / "x.txt"));
}

TEST_F(ScopeFixture, TempPrefixAllowsWhatLiesInThisUsersProgramFolders)
{
    fs::create_directories(base / "tmp" / "quorva-jyx-123");
    fs::create_directories(base / "tmp" / "other-123");
    touch(base / "tmp" / "quorva-jyx-123" / "preview.pdf");
    touch(base / "tmp" / "other-123" / "preview.pdf");
    FileAccessScope temp;
    temp.allow_temp_prefix(base / "tmp", "quorva-jyx-");
    EXPECT_TRUE(temp.is_allowed(base / "tmp" / "quorva-jyx-123" / "preview.pdf"));
    // The grant covers what lies inside a matching folder, not the folder itself.
    EXPECT_FALSE(temp.is_allowed(base / "tmp" / "quorva-jyx-123"));
    EXPECT_FALSE(temp.is_allowed(base / "tmp" / "other-123" / "preview.pdf"));
    EXPECT_FALSE(temp.is_allowed(base / "tmp" / "quorva-jyx-" / "x"));
}

TEST_F(ScopeFixture, TempPrefixRefusesAFolderOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to hand a folder to another user";
    fs::create_directories(base / "tmp" / "quorva-jyx-999");
    touch(base / "tmp" / "quorva-jyx-999" / "planted.pdf");
    // Just the folder changes hands and the file in it stays with root, so the refusal comes from
    // the folder's owner.
    ASSERT_EQ(::chown((base / "tmp" / "quorva-jyx-999").c_str(), 12345, 12345), 0);
    FileAccessScope temp;
    temp.allow_temp_prefix(base / "tmp", "quorva-jyx-");
    EXPECT_FALSE(temp.is_allowed(base / "tmp" / "quorva-jyx-999" / "planted.pdf"));
}

}
}
