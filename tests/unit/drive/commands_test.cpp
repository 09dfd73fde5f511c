// The case-folder commands end to end through the router, on a fake
// application whose scope holds one chosen case folder.

#include "drive/case_folders.hpp"
#include "drive/drive_support.hpp"
#include "fakes/full_disk.hpp"

#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <set>
#include <thread>
#include <vector>

namespace qj::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Works out the expected digest with OpenSSL in one call, as lower-case hex, to compare with what
// the commands answer.
std::string sha256_hex(std::string const& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(), digest);
    std::string text;
    // Room for two digits and the terminating zero; a byte of 7 is written as "07", so the text is
    // always 64 characters long.
    char pair[3];
    for (auto byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// Gives each test a temporary tree with an allowed case folder, Cases/M100, and a folder named
// outside that exists but is not allowed. A refusal for the latter therefore comes from the scope
// and not from a missing folder.
class DriveCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", (temp / "data").c_str(), 1);
        // The data folder named just above is not created here, and one test relies on that to put
        // a plain file in its place.
        fs::create_directories(root_path);
        fs::create_directories(temp / "outside");
        application.asset_scope().allow_directory(root_path);
    }

    Answer run(std::string const& command, json args) { return call(application, command, std::move(args)); }
    Answer in_case(std::string const& command, std::string const& relative)
    {
        return run(command, {{"root", root}, {"relativePath", relative}});
    }

    // The order of these members matters: root_path is built from temp and root from root_path,
    // and temp is destroyed last, after the application that works inside it.
    TempFolder temp;
    fs::path root_path = temp / "Cases" / "M100";
    std::string root = root_path.string();
    FakeApplication application;
};

// ---- drive_status

TEST_F(DriveCommands, StatusOfAnEmptyFolderLeavesNoProbeBehind)
{
    // Whether the folder is writable is found out by creating a file in it, so the test also
    // checks that this file is gone afterwards.
    auto answer = run("drive_status", {{"root", root}});
    ASSERT_TRUE(answer.ok) << answer.json_text;
    EXPECT_EQ(answer.json_text, R"({"online":true,"writable":true,"files":0,"bytes":0})");
    EXPECT_FALSE(fs::exists(root_path / ".quorva-jyx-write-check"));
}

// Five entries count: a.pdf, .notes, b.txt and the two links. A dot file counts although a dot
// folder is skipped with all it holds, and a link adds its own size, not that of its target.
TEST_F(DriveCommands, StatusCountsFilesSkipsDotFoldersAndNeverFollowsLinks)
{
    write_file(root_path / "a.pdf", "12345");
    write_file(root_path / ".notes", "12");
    write_file(root_path / "Evidence" / "deep" / "b.txt", "123");
    // A write in progress is not counted until it is published.
    write_file(root_path / "Evidence" / ".c.pdf.0123456789abcdef.partial", std::string(700, 'p'));
    write_file(root_path / ".git" / "objects" / "big", std::string(1000, 'x'));
    write_file(temp / "outside" / "huge.bin", std::string(5000, 'x'));
    fs::create_directory_symlink(temp / "outside", root_path / "link-to-folder");
    // This link leads back to the case folder, so a walk that followed links would go round in it.
    fs::create_directory_symlink(root_path, root_path / "Evidence" / "loop");
    // The size of a link depends on where the temporary folder lies, so it is read with lstat,
    // which does not follow the link, rather than written as a number.
    struct stat link_info {};
    ASSERT_EQ(::lstat((root_path / "link-to-folder").c_str(), &link_info), 0);
    struct stat loop_info {};
    ASSERT_EQ(::lstat((root_path / "Evidence" / "loop").c_str(), &loop_info), 0);

    auto status = run("drive_status", {{"root", root}}).value();
    EXPECT_EQ(status["online"], true);
    EXPECT_EQ(status["files"], 5);
    EXPECT_EQ(status["bytes"], 5 + 2 + 3 + link_info.st_size + loop_info.st_size);
}

// The folder is still online and counted: a.txt gives 1 file and 3 bytes. The blocking folder adds
// nothing because its name starts with a dot, and its content must survive the attempt.
TEST_F(DriveCommands, StatusReportsAFolderThatTakesNoFilesAsNotWritable)
{
    // Something that is not a file under the probe's name makes its creation fail.
    fs::create_directories(root_path / ".quorva-jyx-write-check" / "x");
    write_file(root_path / "a.txt", "abc");
    EXPECT_EQ(run("drive_status", {{"root", root}}).json_text, R"({"online":true,"writable":false,"files":1,"bytes":3})");
    EXPECT_TRUE(fs::exists(root_path / ".quorva-jyx-write-check" / "x"));
}

TEST_F(DriveCommands, StatusLeavesOutAFolderThatCannotBeListed)
{
    // Permission bits do not stop root from listing a folder, so the case can't be set up for that
    // user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root lists every folder";
    write_file(root_path / "locked" / "a.txt", "abc");
    write_file(root_path / "b.txt", "ab");
    fs::permissions(root_path / "locked", fs::perms::none);
    // Only b.txt is counted. The folder that can't be listed is passed over and does not make the
    // whole status fail.
    EXPECT_EQ(run("drive_status", {{"root", root}}).json_text, R"({"online":true,"writable":true,"files":1,"bytes":2})");
}

// Being offline is a normal answer, given for a missing folder and for a file alike. A folder that
// was not chosen is an error instead, even though it exists.
TEST_F(DriveCommands, StatusOfAMissingFolderOrAFileIsAllFalse)
{
    write_file(root_path / "file.txt", "x");
    for (auto const& path : {root_path / "gone", root_path / "file.txt"})
        EXPECT_EQ(run("drive_status", {{"root", path.string()}}).json_text,
                  R"({"online":false,"writable":false,"files":0,"bytes":0})");
    auto refused = run("drive_status", {{"root", (temp / "outside").string()}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.code(), "not_chosen");
}

// ---- drive_allow and the saved list

TEST_F(DriveCommands, AllowWritesTheListOnceAndKeepsEveryDistinctText)
{
    auto list = temp / "data" / "com.quorvajyx.desktop" / "case-folders.json";
    ASSERT_EQ(case_folders_path(application), list);
    EXPECT_TRUE(run("drive_allow", {{"root", root}}).ok);
    // The stored form is an array indented by two spaces, with no newline at the end.
    EXPECT_EQ(read_file(list), "[\n  \"" + root + "\"\n]");
    EXPECT_FALSE(fs::exists(list.parent_path() / "case-folders.partial"));

    auto written = fs::last_write_time(list);
    // Moving the time back an hour makes any rewrite visible, even where the file system keeps
    // coarse times.
    fs::last_write_time(list, written - std::chrono::hours(1));
    EXPECT_TRUE(run("drive_allow", {{"root", root}}).ok);
    EXPECT_EQ(fs::last_write_time(list), written - std::chrono::hours(1));   // not written again

    // The trailing slash names the same folder, but entries are compared as text, so both are
    // kept, in the order they were added.
    auto other_text = root + "/";
    EXPECT_TRUE(run("drive_allow", {{"root", other_text}}).ok);
    EXPECT_EQ(load_case_folders(list), (std::vector<std::string> {root, other_text}));
}

// The file is read raw here, because loading it would undo the escapes. The folder name holds one
// quote and one backslash, and each must have a backslash before it in the file.
TEST_F(DriveCommands, AllowWritesEscapesOfTheStoredForm)
{
    auto odd = root_path / "Quote\" and back\\slash";
    fs::create_directories(odd);
    EXPECT_TRUE(run("drive_allow", {{"root", odd.string()}}).ok);
    auto text = read_file(*case_folders_path(application));
    EXPECT_NE(text.find("Quote\\\" and back\\\\slash"), std::string::npos) << text;
}

// The file lies in the chosen folder, so it passes the scope and fails only for not being a
// folder. Neither refusal may leave a list behind.
TEST_F(DriveCommands, AllowRefusesAFileAndAnUnchosenFolder)
{
    write_file(root_path / "a.pdf", "x");
    auto file = run("drive_allow", {{"root", (root_path / "a.pdf").string()}});
    EXPECT_EQ(file.code(), "offline");
    EXPECT_EQ(file.message(), "The case folder isn't reachable.");
    EXPECT_EQ(run("drive_allow", {{"root", (temp / "outside").string()}}).code(), "not_chosen");
    EXPECT_FALSE(fs::exists(*case_folders_path(application)));
}

TEST_F(DriveCommands, AllowStillSucceedsWhenTheListCannotBeSaved)
{
    // A plain file where the data folder belongs means no folder can be made beneath it, so saving
    // the list must fail. The command still answers success.
    write_file(temp / "data", "a file where the data folder should be");
    auto answer = run("drive_allow", {{"root", root}});
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.json_text, "null");
}

TEST_F(DriveCommands, SavedListsThatAreNotArraysOfStringsReadAsEmpty)
{
    auto list = temp / "list.json";
    // Each row pairs the content of a file with the folders expected from it. White space around
    // the array is accepted, but a single element that is not a string, a byte order mark or text
    // after the array empties the whole result, so a valid "/a" is not kept on its own.
    std::pair<std::string, std::vector<std::string>> rows[] = {
        {"[\"/a\", \"/b\"]", {"/a", "/b"}},
        {" \n [\"/a\"] \n", {"/a"}},
        {"[]", {}},
        {"[1]", {}},
        {"{}", {}},
        {"[\"/a\", 2]", {}},
        {"\xEF\xBB\xBF[\"/a\"]", {}},
        {"[\"/a\"] x", {}},
        {"not json", {}},
    };
    for (auto const& [content, folders] : rows) {
        write_file(list, content);
        EXPECT_EQ(load_case_folders(list), folders) << content;
    }
    EXPECT_TRUE(load_case_folders(temp / "missing.json").empty());
    EXPECT_EQ(case_folders_text({}), "[]");
}

TEST_F(DriveCommands, SavedFoldersAreAllowedAgainOnlyWhileTheyExist)
{
    fs::create_directories(temp / "other");
    FileAccessScope fresh;
    // Neither a.pdf checked below exists. The scope answers by folder, so the two results differ
    // only because other is there and deleted is not.
    allow_saved_case_folders(fresh, {(temp / "other").string(), (temp / "deleted").string(), "relative"});
    EXPECT_TRUE(fresh.is_allowed(temp / "other" / "a.pdf"));
    EXPECT_FALSE(fresh.is_allowed(temp / "deleted" / "a.pdf"));
}

// ---- drive_add

TEST_F(DriveCommands, AddCopiesUnderAFreeName)
{
    auto source = temp / "Downloads" / "Lease.pdf";
    write_file(source, "lease bytes");
    // Only this one file is allowed, not the folder around it, which is enough to copy it.
    application.asset_scope().allow_file(source);
    json args = {{"root", root}, {"subfolder", "Evidence"}, {"file", source.string()}};

    auto first = run("drive_add", args);
    ASSERT_TRUE(first.ok) << first.json_text;
    // The size is that of "lease bytes", 11. The Evidence folder did not exist before, so the
    // command made it.
    EXPECT_EQ(first.json_text, R"({"relativePath":"Evidence/Lease.pdf","filename":"Lease.pdf","size":11,"sha256":")" +
                                   sha256_hex("lease bytes") + R"(","inPlace":false})");
    // Numbering starts at 2, since the first copy keeps the plain name.
    EXPECT_EQ(run("drive_add", args).value()["relativePath"], "Evidence/Lease (2).pdf");
    EXPECT_EQ(run("drive_add", args).value()["filename"], "Lease (3).pdf");
    EXPECT_EQ(read_file(root_path / "Evidence" / "Lease (3).pdf"), "lease bytes");
}

// The number goes before the last extension only, so archive.tar.gz becomes "archive.tar (2).gz".
// A name without an extension gets it at the end. An empty subfolder means the case folder itself,
// and the relative path is then just the name.
TEST_F(DriveCommands, AddNumbersNamesWithSeveralOrNoExtensions)
{
    for (auto name : {"archive.tar.gz", "README"}) {
        auto source = temp / "Downloads" / name;
        write_file(source, name);
        application.asset_scope().allow_file(source);
        json args = {{"root", root}, {"subfolder", ""}, {"file", source.string()}};
        EXPECT_EQ(run("drive_add", args).value()["relativePath"], name);
    }
    auto again = [&](char const* name) {
        return run("drive_add", {{"root", root}, {"subfolder", ""}, {"file", (temp / "Downloads" / name).string()}}).value();
    };
    EXPECT_EQ(again("archive.tar.gz")["relativePath"], "archive.tar (2).gz");
    EXPECT_EQ(again("README")["relativePath"], "README (2)");
}

TEST_F(DriveCommands, AddNeverReplacesAStoredFileWhenAddsRace)
{
    auto source = temp / "Downloads" / "Lease.pdf";
    write_file(source, std::string(256 * 1024, 'L'));
    application.asset_scope().allow_file(source);
    // A dangling link already holds the first name: it counts as taken.
    fs::create_directories(root_path / "Evidence");
    fs::create_symlink(temp / "outside" / "planted.pdf", root_path / "Evidence" / "Lease.pdf");

    constexpr int adds = 8;
    std::vector<std::future<Answer>> answers;
    // The async policy gives each call a thread of its own, and all eight are started before the
    // first answer is awaited, so they compete for the same names.
    for (int index = 0; index < adds; ++index)
        answers.push_back(std::async(std::launch::async, [&] {
            return run("drive_add", {{"root", root}, {"subfolder", "Evidence"}, {"file", source.string()}});
        }));
    std::set<std::string> names;
    for (auto& answer : answers) {
        auto value = answer.get().value();
        names.insert(value["relativePath"].get<std::string>());
        // Each name must hold the full content, which would fail if a name were answered before
        // its file was complete.
        EXPECT_EQ(read_file(root_path / value["relativePath"].get<std::string>()), read_file(source));
    }
    // Eight different names mean that no two adds were given the same one. Lease.pdf is not among
    // them because the link holds it.
    EXPECT_EQ(names.size(), adds);
    EXPECT_EQ(names.count("Evidence/Lease.pdf"), 0u);
    // Writing through the dangling link would have created this file outside the case folder.
    EXPECT_FALSE(fs::exists(temp / "outside" / "planted.pdf"));
}

// A file that already lies in the case folder is recorded and not copied. The link in outside is
// resolved first, so it too is answered as Scans/a.pdf.
TEST_F(DriveCommands, AddTakesAFileInsideTheFolderWhereItIs)
{
    write_file(root_path / "Scans" / "a.pdf", "scan");
    fs::create_symlink(root_path / "Scans" / "a.pdf", temp / "outside" / "shortcut.pdf");
    application.asset_scope().allow_file(temp / "outside" / "shortcut.pdf");
    for (auto const& file : {root_path / "Scans" / "a.pdf", temp / "outside" / "shortcut.pdf"}) {
        // This subfolder would be refused for a copy, as the test of refusals shows, but it plays
        // no part when nothing is copied.
        auto answer = run("drive_add", {{"root", root}, {"subfolder", "../Evidence"}, {"file", file.string()}});
        ASSERT_TRUE(answer.ok) << answer.json_text;
        EXPECT_EQ(answer.json_text, R"({"relativePath":"Scans/a.pdf","filename":"a.pdf","size":4,"sha256":")" +
                                        sha256_hex("scan") + R"(","inPlace":true})");
    }
    // The two entries are Scans and a.pdf, so neither a copy nor an Evidence folder was made.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(root_path), fs::recursive_directory_iterator()), 2);
}

TEST_F(DriveCommands, AddRefusals)
{
    auto source = temp / "Downloads" / "a.pdf";
    write_file(source, "x");
    fs::create_directories(temp / "Downloads" / "folder");
    // The whole folder is allowed so that the folder and the missing file below get past the scope
    // and fail for their own reasons.
    application.asset_scope().allow_directory(temp / "Downloads");

    auto add = [&](std::string const& case_root, std::string const& subfolder, fs::path const& file) {
        return run("drive_add", {{"root", case_root}, {"subfolder", subfolder}, {"file", file.string()}});
    };
    auto outside = add(root, "../x", source);
    EXPECT_EQ(outside.code(), "bad_path");
    // The refused path would have led here, and the refusal must come before any folder is made.
    EXPECT_FALSE(fs::exists(temp / "Cases" / "x"));

    auto folder = add(root, "Evidence", temp / "Downloads" / "folder");
    EXPECT_EQ(folder.code(), "file");
    EXPECT_EQ(folder.message(), "That isn't a file.");

    auto missing_source = add(root, "Evidence", temp / "Downloads" / "gone.pdf");
    EXPECT_EQ(missing_source.code(), "file");
    // Error 2 is ENOENT, no such file or directory.
    EXPECT_NE(missing_source.message().find("(os error 2)"), std::string::npos) << missing_source.message();

    // The missing folder is beneath the chosen one, so the scope lets it through and it is
    // reported as offline rather than as not chosen.
    EXPECT_EQ(add(root + "/gone", "Evidence", source).code(), "offline");
    EXPECT_EQ(add((temp / "outside").string(), "Evidence", source).code(), "not_chosen");
    EXPECT_EQ(add(root, "Evidence", temp / "outside" / "x.pdf").code(), "not_chosen");

    // A subfolder that is a link out of the case folder takes no copy.
    fs::create_directory_symlink(temp / "outside", root_path / "Exit");
    EXPECT_EQ(add(root, "Exit", source).code(), "bad_path");
    EXPECT_TRUE(fs::is_empty(temp / "outside"));
}

// ---- drive_fingerprint

TEST_F(DriveCommands, FingerprintsMatchSha256AcrossTheBlockBoundary)
{
    // The last two rows lie on either side of a boundary at 1 MiB: one fills the block exactly,
    // the other leaves a single byte for the next. The empty file must still give the digest of no
    // bytes.
    std::pair<char const*, std::string> rows[] = {
        {"empty", ""},
        {"abc", "abc"},
        {"block", std::string(1 << 20, 'b')},
        {"block-and-one", std::string((1 << 20) + 1, 'c')},
    };
    // Published digests check the helper itself before it is used to judge the command.
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    for (auto const& [name, bytes] : rows) {
        write_file(root_path / name, bytes);
        auto answer = in_case("drive_fingerprint", name);
        ASSERT_TRUE(answer.ok) << answer.json_text;
        EXPECT_EQ(answer.value(), sha256_hex(bytes)) << name;
    }
}

TEST_F(DriveCommands, FingerprintFailures)
{
    fs::create_directories(root_path / "Evidence");
    auto missing = in_case("drive_fingerprint", "Evidence/gone.pdf");
    EXPECT_EQ(missing.json_text, R"({"status":404,"code":"missing","message":"The file isn't in the case folder any more."})");
    // A missing folder on the way is reported just like a missing file.
    EXPECT_EQ(in_case("drive_fingerprint", "NoFolder/gone.pdf").code(), "missing");
    auto folder = in_case("drive_fingerprint", "Evidence");
    EXPECT_EQ(folder.code(), "file");
    EXPECT_EQ(folder.status(), 0);
    // This path would lead back into the same case folder, but the dot-dot step is refused without
    // regard to where it ends.
    EXPECT_EQ(in_case("drive_fingerprint", "../M100/x").code(), "bad_path");
}

// ---- links inside the case folder

struct LinkCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    char const* name;
    char const* link;     // inside the case folder
    char const* target;   // "@" stands for the case folder, "^" for the outside folder
    char const* read;     // the relative path to read
    bool allowed;
};

// Adds a table row to the fixture, so every row runs with a fresh tree and application.
class CaseLinks : public DriveCommands, public ::testing::WithParamInterface<LinkCase> {
};

// Makes the link of one row and sends the same path through the reading commands and then a write.
// A link that stays inside behaves like an ordinary path, while one that leads out is refused as
// bad_path by each of them.
TEST_P(CaseLinks, ReadingFollowsOnlyLinksThatStayInside)
{
    auto const& row = GetParam();
    write_file(root_path / "Inside" / "a.txt", "inside");
    write_file(temp / "outside" / "a.txt", "secret");
    // The table is built before any temporary folder exists, so the marks are replaced here:
    // "@/Inside" becomes the case folder's path followed by "/Inside".
    std::string target = row.target;
    if (target.starts_with("@"))
        target = root + target.substr(1);
    else if (target.starts_with("^"))
        target = (temp / "outside").string() + target.substr(1);
    fs::create_symlink(target, root_path / row.link);

    for (auto command : {"drive_read", "drive_fingerprint", "drive_text", "drive_path"}) {
        auto answer = in_case(command, row.read);
        if (row.allowed) {
            EXPECT_TRUE(answer.ok) << command << " " << answer.json_text;
        } else {
            EXPECT_EQ(answer.code(), "bad_path") << command << " " << answer.json_text;
            // The refusal must not carry any of the outside file's content either.
            EXPECT_EQ(answer.json_text.find("secret"), std::string::npos);
        }
    }
    // The write comes last because it may change the text that the reads above work on.
    auto written = run("drive_write", {{"root", root}, {"relativePath", row.read}, {"text", "new"}});
    EXPECT_EQ(written.ok, row.allowed) << written.json_text;
    EXPECT_EQ(read_file(temp / "outside" / "a.txt"), "secret");
}

// The two Folder rows read a file through a linked folder, so the link is in the middle of the
// path and not at its end. Checking only the last part would miss them.
INSTANTIATE_TEST_SUITE_P(
    Table, CaseLinks,
    ::testing::Values(LinkCase {"RelativeInside", "near.txt", "Inside/a.txt", "near.txt", true},
                      LinkCase {"AbsoluteInside", "far.txt", "@/Inside/a.txt", "far.txt", true},
                      LinkCase {"FolderInside", "Shortcut", "@/Inside", "Shortcut/a.txt", true},
                      LinkCase {"RelativeOutside", "up.txt", "../../../outside/a.txt", "up.txt", false},
                      LinkCase {"AbsoluteOutside", "out.txt", "^/a.txt", "out.txt", false},
                      LinkCase {"FolderOutside", "Exit", "^", "Exit/a.txt", false}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(DriveCommands, WriteRefusesALinkOutEvenWhenItsTargetIsMissing)
{
    // A check that follows links reports this one as not existing, so the path could pass for a
    // new file. The link itself has to be looked at, and it must stay in place after the refusal.
    fs::create_symlink(temp / "outside" / "new.txt", root_path / "dangling.txt");
    auto answer = run("drive_write", {{"root", root}, {"relativePath", "dangling.txt"}, {"text", "x"}});
    EXPECT_EQ(answer.code(), "bad_path");
    EXPECT_FALSE(fs::exists(temp / "outside" / "new.txt"));
    EXPECT_TRUE(fs::is_symlink(root_path / "dangling.txt"));
}

// ---- drive_read

TEST_F(DriveCommands, ReadAnswersTheExactTextOrNullWhenMissing)
{
    // The byte order mark, the carriage return and the two-byte é must all come back unchanged:
    // the text is handed over as it is, not parsed or tidied.
    std::string draft = "\xEF\xBB\xBF{\"title\":\"Caf\xC3\xA9\",\r\n\"n\":1}";
    write_file(root_path / "Composer" / "d1.json", draft);
    auto answer = in_case("drive_read", "Composer/d1.json");
    ASSERT_TRUE(answer.ok) << answer.json_text;
    EXPECT_EQ(answer.value(), draft);
    // A large draft goes to the page through shared memory, read straight into it.
    std::string large = "[";
    // Each round adds 17 bytes with characters of two, three and four bytes, so the large text is
    // far from plain ASCII.
    while (large.size() < 3 * 1024 * 1024)
        large += "\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E\",";
    // The last comma gives way to the closing bracket, which makes the text a valid array.
    large.back() = ']';
    write_file(root_path / "Composer" / "large.json", large);
    auto large_answer = in_case("drive_read", "Composer/large.json");
    ASSERT_TRUE(large_answer.ok);
    EXPECT_EQ(large_answer.value(), large);
    // A missing file, folder or case folder is answered with null and is not an error, unlike in
    // drive_fingerprint.
    EXPECT_EQ(in_case("drive_read", "Composer/d2.json").json_text, "null");
    EXPECT_EQ(in_case("drive_read", "NoFolder/d2.json").json_text, "null");
    EXPECT_EQ(run("drive_read", {{"root", root + "/gone"}, {"relativePath", "d.json"}}).json_text, "null");
}

TEST_F(DriveCommands, ReadRefusesInvalidUtf8AndFolders)
{
    // The byte FF can't occur anywhere in UTF-8. Error 84, expected below, is EILSEQ on Linux.
    write_file(root_path / "bad.json", "{\"a\":\"\xFF\"}");
    auto invalid = in_case("drive_read", "bad.json");
    EXPECT_FALSE(invalid.ok);
    EXPECT_EQ(invalid.code(), "file");
    EXPECT_NE(invalid.message().find("(os error 84)"), std::string::npos) << invalid.message();
    // The same for a large file, checked as it is read in pieces: its one bad
    // byte last, first, or about where one piece of the read ends (a quarter
    // of a MiB) and the next begins, and a character cut short there.
    std::string const spaces(1024 * 1024, ' ');
    constexpr size_t piece = 256 * 1024;
    // With pieces of 256 KiB, FF is first the last byte of one piece and then the first byte of
    // the next. In the fifth row two bytes of a four-byte character end a piece, the third opens
    // the next, and a space stands where the fourth is due. In the last row a new character starts
    // before the one cut short is complete, and the valid one after it must not hide that.
    for (auto const& bad : {spaces + "\xE2\x82", "\xFF" + spaces, spaces.substr(0, piece - 1) + "\xFF" + spaces,
                            spaces.substr(0, piece) + "\xFF" + spaces, spaces.substr(0, piece - 2) + "\xF0\x9D\x84" + spaces,
                            spaces.substr(0, piece - 1) + "\xE2\x82\xE2\x82\xAC" + spaces}) {
        // Names the failing row by the offset of its first byte that is not a space, since
        // printing a megabyte would help nobody.
        SCOPED_TRACE(bad.find_first_not_of(' '));
        write_file(root_path / "bad-large.json", bad);
        EXPECT_EQ(in_case("drive_read", "bad-large.json").json_text, invalid.json_text);
    }
    // Characters cut across every piece of the read are whole in the answer.
    std::string const cut = spaces.substr(0, piece - 1) + "\xF0\x9D\x84\x9E" + spaces.substr(0, piece - 2) + "\xE2\x82\xAC" + spaces;
    // The four-byte character begins one byte before the first piece ends, so its other three
    // bytes arrive with the next piece. Checking each piece by itself would wrongly refuse this
    // file.
    write_file(root_path / "cut-large.json", cut);
    auto whole = in_case("drive_read", "cut-large.json");
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.value(), cut);
    fs::create_directories(root_path / "Composer");
    auto folder = in_case("drive_read", "Composer");
    EXPECT_EQ(folder.code(), "file");
    // Error 21 is EISDIR, so here the system's own text is passed on.
    EXPECT_NE(folder.message().find("(os error 21)"), std::string::npos) << folder.message();
    // The path would stay inside the case folder, yet the dot-dot is refused all the same.
    EXPECT_EQ(in_case("drive_read", "a/../b").code(), "bad_path");
}

TEST_F(DriveCommands, ReadDoesNotHangOnANamedPipe)
{
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
    // open would block the test for good.
    ASSERT_EQ(::mkfifo((root_path / "pipe.json").c_str(), 0600), 0);
    auto answer = in_case("drive_read", "pipe.json");
    EXPECT_EQ(answer.code(), "file");
    EXPECT_EQ(answer.message(), "That isn't a file.");
}

// ---- drive_write

TEST_F(DriveCommands, WriteCreatesFoldersAndReplacesThroughThePartialFile)
{
    // Writes a text below the case folder and returns the answer, so the checks below vary only
    // the path and the text.
    auto write = [&](std::string const& relative, std::string const& text) {
        return run("drive_write", {{"root", root}, {"relativePath", relative}, {"text", text}});
    };
    EXPECT_EQ(write("Composer/d1.json", "{\"v\":1}").json_text, "null");
    EXPECT_EQ(read_file(root_path / "Composer" / "d1.json"), "{\"v\":1}");
    // A backslash separates folders too, so this replaces the file written just before instead of
    // creating one with a backslash in its name.
    EXPECT_TRUE(write("Composer\\d1.json", "v2 \xE2\x82\xAC\r\n").ok);
    EXPECT_EQ(read_file(root_path / "Composer" / "d1.json"), "v2 \xE2\x82\xAC\r\n");
    EXPECT_TRUE(write("notes", "n").ok);
    EXPECT_EQ(read_file(root_path / "notes"), "n");
    EXPECT_FALSE(fs::exists(root_path / "Composer" / "d1.partial"));
    EXPECT_FALSE(fs::exists(root_path / "notes.partial"));

    // An empty path names the case folder itself, which can't be replaced by a file.
    auto folder = write("", "x");
    EXPECT_EQ(folder.code(), "drive");
    EXPECT_EQ(write("../x.json", "x").code(), "bad_path");
    EXPECT_EQ(run("drive_write", {{"root", (temp / "outside").string()}, {"relativePath", "x"}, {"text", "x"}}).code(),
              "not_chosen");
}

TEST_F(DriveCommands, WritesNeverTouchAUsersFileNamedLikeAPartialFile)
{
    write_file(root_path / "x.json", "original");
    // This is the name that swapping the extension of x.json for a temporary one would give, so a
    // write using it would destroy the user's file.
    write_file(root_path / "x.partial", "the user's own notes");
    ASSERT_TRUE(run("drive_write", {{"root", root}, {"relativePath", "x.json"}, {"text", "new"}}).ok);
    EXPECT_EQ(read_file(root_path / "x.json"), "new");
    EXPECT_EQ(read_file(root_path / "x.partial"), "the user's own notes");
    // Listing the whole folder also catches a temporary file left under some other name.
    EXPECT_EQ(names_in(root_path), (std::set<std::string> {"x.json", "x.partial"}));
}

TEST_F(DriveCommands, WritesOfTargetsThatDifferInTheirExtensionKeepTheirOwnContent)
{
    // The two targets share the stem x, so a temporary name made from the stem alone would mix up
    // their contents. The rounds repeat the race, and the round number at the end of each text
    // exposes content left from an earlier one.
    for (int round = 0; round < 40; ++round) {
        auto json_text = std::string(64 * 1024, 'j') + std::to_string(round);
        auto plain_text = std::string(64 * 1024, 't') + std::to_string(round);
        // The tasks refer to the round's texts. The futures are declared after the texts, and a
        // future from std::async waits when destroyed, so even an early return can't leave a task
        // with a dead text.
        auto first = std::async(std::launch::async, [&] {
            return run("drive_write", {{"root", root}, {"relativePath", "x.json"}, {"text", json_text}});
        });
        auto second = std::async(std::launch::async, [&] {
            return run("drive_write", {{"root", root}, {"relativePath", "x.txt"}, {"text", plain_text}});
        });
        ASSERT_TRUE(first.get().ok);
        ASSERT_TRUE(second.get().ok);
        ASSERT_EQ(read_file(root_path / "x.json"), json_text);
        ASSERT_EQ(read_file(root_path / "x.txt"), plain_text);
    }
    EXPECT_EQ(names_in(root_path), (std::set<std::string> {"x.json", "x.txt"}));
}

// Runs on the full disk that the test below makes.
TEST_F(DriveCommands, FullDiskChild)
{
    // No such folder is given in an ordinary run, and the test then skips itself.
    auto disk = full_disk_dir();
    if (!disk)
        GTEST_SKIP() << "runs only inside DriveOnAFullDisk.FailedWritesAndAddsLeaveTheFolderAsItWas";
    auto case_root = *disk / "M200";
    write_file(case_root / "Drafts" / "motion.json", "the saved draft");
    // The exhibit is kept in the temporary folder, not on the small disk, so only the copy can run
    // out of space.
    write_file(temp / "Downloads" / "big-exhibit.bin", std::string(2 * 1024 * 1024, 'e'));
    application.asset_scope().allow_directory(case_root);
    application.asset_scope().allow_file(temp / "Downloads" / "big-exhibit.bin");

    auto written = run("drive_write", {{"root", case_root.string()}, {"relativePath", "Drafts/motion.json"},
                                       {"text", std::string(2 * 1024 * 1024, 'd')}});
    EXPECT_EQ(written.code(), "drive");
    // Error 28 is ENOSPC; the text that does not fit is 2 MiB long.
    EXPECT_EQ(written.message(), "No space left on device (os error 28)");
    // The old draft survives because the target is replaced only once the new text has been
    // written in full.
    EXPECT_EQ(read_file(case_root / "Drafts" / "motion.json"), "the saved draft");
    auto added = run("drive_add", {{"root", case_root.string()}, {"subfolder", "Exhibits"},
                                   {"file", (temp / "Downloads" / "big-exhibit.bin").string()}});
    EXPECT_EQ(added.code(), "drive");
    EXPECT_EQ(names_in(case_root / "Drafts"), (std::set<std::string> {"motion.json"}));
    EXPECT_EQ(names_in(case_root), (std::set<std::string> {"Drafts"})) << "no torn or partial file, no folder made for it";

    // The folders a failed write or add made on its way are gone again; those that were there stay.
    std::filesystem::create_directories(case_root / "Exhibits");
    // Both Notes and Notes/2026 are new here, so both must go when the write fails. For the add
    // below, New and Scans must go while Exhibits, made beforehand, stays.
    auto deep_write = run("drive_write", {{"root", case_root.string()}, {"relativePath", "Notes/2026/motion.json"},
                                          {"text", std::string(2 * 1024 * 1024, 'd')}});
    EXPECT_EQ(deep_write.code(), "drive");
    auto deep_add = run("drive_add", {{"root", case_root.string()}, {"subfolder", "Exhibits/New/Scans"},
                                      {"file", (temp / "Downloads" / "big-exhibit.bin").string()}});
    EXPECT_EQ(deep_add.code(), "drive");
    EXPECT_EQ(names_in(case_root), (std::set<std::string> {"Drafts", "Exhibits"}));
    EXPECT_EQ(names_in(case_root / "Exhibits"), (std::set<std::string> {}));

    // A write that succeeds keeps the folders it made.
    auto small = run("drive_write", {{"root", case_root.string()}, {"relativePath", "Notes/2026/short.json"}, {"text", "{}"}});
    ASSERT_TRUE(small.ok) << small.json_text;
    EXPECT_EQ(read_file(case_root / "Notes" / "2026" / "short.json"), "{}");
}

TEST(DriveOnAFullDisk, FailedWritesAndAddsLeaveTheFolderAsItWas)
{
    // The text has to match the fixture and name of the test above, which does the actual
    // checking.
    QJ_RUN_ON_FULL_DISK("DriveCommands.FullDiskChild");
}

// ---- drive_path and drive_reveal

TEST_F(DriveCommands, PathAnswersTheJoinedTextOfAnExistingFile)
{
    // The answer is the case folder's text joined to the relative path with forward slashes, even
    // when the path came with a backslash.
    write_file(root_path / "Evidence" / "a.pdf", "x");
    EXPECT_EQ(in_case("drive_path", "Evidence/a.pdf").value(), root + "/Evidence/a.pdf");
    EXPECT_EQ(in_case("drive_path", "Evidence\\a.pdf").value(), root + "/Evidence/a.pdf");
    // A folder counts as missing here, and so does the empty path, which names the case folder:
    // only a file has a path to answer.
    for (auto relative : {"Evidence/gone.pdf", "Evidence", ""}) {
        auto missing = in_case("drive_path", relative);
        EXPECT_EQ(missing.status(), 404) << relative;
        EXPECT_EQ(missing.code(), "missing");
    }
    // A path with a drive letter is refused even on a system where it could be an ordinary name.
    EXPECT_EQ(in_case("drive_path", "C:\\x").code(), "bad_path");
}

// For a file the folder that holds it is opened, for a folder the folder itself, and for the empty
// path the case folder. A file that does not exist yet still opens its folder, so reveal does not
// answer missing as drive_path does.
TEST_F(DriveCommands, RevealOpensTheFolderOfTheTarget)
{
    write_file(root_path / "Evidence" / "a b.pdf", "x");
    auto uri = "file://" + root;
    EXPECT_EQ(in_case("drive_reveal", "Evidence/a b.pdf").json_text, "null");
    EXPECT_EQ(in_case("drive_reveal", "Evidence").json_text, "null");
    EXPECT_EQ(in_case("drive_reveal", "").json_text, "null");
    EXPECT_EQ(in_case("drive_reveal", "Evidence/not yet.pdf").json_text, "null");
    EXPECT_EQ(application.opened_externally,
              (std::vector<std::string> {uri + "/Evidence", uri + "/Evidence", uri + "/", uri + "/Evidence"}));

    application.opener_failure = "No application is registered for folders";
    // The opener's own text becomes the message, with status 0 and the code drive.
    auto failed = in_case("drive_reveal", "Evidence");
    EXPECT_EQ(failed.json_text, R"({"status":0,"code":"drive","message":"No application is registered for folders"})");
}

// ---- save_text_file and save_bytes_file

TEST_F(DriveCommands, SavesWriteTheChosenDestinationExactly)
{
    auto destination = temp / "outside" / "report.csv";
    // The destination is allowed before it exists, as with a name just chosen for saving.
    application.asset_scope().allow_file(destination);
    EXPECT_EQ(run("save_text_file", {{"dest", destination.string()}, {"text", "a,b\r\n\xC3\xA9"}}).json_text, "null");
    EXPECT_EQ(read_file(destination), "a,b\r\n\xC3\xA9");
    // The bytes arrive as an array of numbers: 104 and 105 are "hi". The text before was longer,
    // so this also shows that nothing of it is left behind the new content.
    EXPECT_TRUE(run("save_bytes_file", {{"dest", destination.string()}, {"bytes", json::array({104, 105})}}).ok);
    EXPECT_EQ(read_file(destination), "hi");
    // No bytes is a valid save and leaves an empty file, not the old one.
    EXPECT_TRUE(run("save_bytes_file", {{"dest", destination.string()}, {"bytes", json::array()}}).ok);
    EXPECT_EQ(fs::file_size(destination), 0u);
}

TEST_F(DriveCommands, SavesRefuseUnchosenDestinationsAndReportFailures)
{
    auto unpicked = temp / "outside" / "never.csv";
    EXPECT_EQ(run("save_text_file", {{"dest", unpicked.string()}, {"text", "x"}}).code(), "not_chosen");
    EXPECT_EQ(run("save_bytes_file", {{"dest", unpicked.string()}, {"bytes", json::array({1})}}).code(), "not_chosen");
    EXPECT_FALSE(fs::exists(unpicked));

    auto destination = temp / "picked" / "report.csv";
    // The folder is there while the file is being allowed and is then removed, so the save passes
    // the scope and fails only when it writes, with error 2, no such file or directory.
    fs::create_directories(destination.parent_path());
    application.asset_scope().allow_file(destination);
    fs::remove(destination.parent_path());
    auto failed = run("save_text_file", {{"dest", destination.string()}, {"text", "x"}});
    EXPECT_EQ(failed.code(), "file");
    EXPECT_NE(failed.message().find("(os error 2)"), std::string::npos) << failed.message();
    // A byte ends at 255, so 256 must be refused and not wrapped round to 0.
    auto bad_bytes = run("save_bytes_file", {{"dest", destination.string()}, {"bytes", json::array({256})}});
    EXPECT_FALSE(bad_bytes.ok);
}

}
}
