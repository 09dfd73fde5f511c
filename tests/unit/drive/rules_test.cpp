// The pure rules of the case folder: the chosen-path gate's text checks, the
// relative-path join, partial and free names, text kinds, the DOCX reduction
// and UTF-8 handling.

#include "drive/add.hpp"
#include "drive/chosen.hpp"
#include "drive/files.hpp"
#include "drive/text.hpp"
#include "drive/utf8.hpp"

#include <gtest/gtest.h>

namespace qj {
namespace {

using namespace std::string_literals;

TEST(EnsureChosen, RefusesTextsThatAreNotAbsolutePathsBeforeAskingTheScope)
{
    FileAccessScope scope;
    scope.allow_directory("/");
    for (auto const& text : {""s, "Cases/M100"s, "C:Cases"s, "\\Cases"s, "C:\\Cases"s, "/tmp\0/../etc"s}) {
        auto chosen = ensure_chosen(scope, text);
        ASSERT_FALSE(chosen) << text;
        EXPECT_EQ(chosen.error(), not_chosen_error());
    }
    EXPECT_EQ(not_chosen_error().message, "Choose that file or folder again: only what you pick or drop can be used.");
    auto chosen = ensure_chosen(scope, "/tmp/./x//y");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, "/tmp/./x//y");   // as passed, not the canonical form
}

struct JoinCase {
    char const* name;
    char const* root;
    std::string relative;
    bool joins;
    char const* joined;
    char const* inside;
};

class JoinInside : public ::testing::TestWithParam<JoinCase> {
};

TEST_P(JoinInside, JoinsOnlyPlainNames)
{
    auto const& row = GetParam();
    auto place = join_inside(row.root, row.relative);
    if (!row.joins) {
        ASSERT_FALSE(place) << row.relative;
        EXPECT_EQ(place.error(), bad_path_error());
        return;
    }
    ASSERT_TRUE(place) << row.relative;
    EXPECT_EQ(place->joined, row.joined);
    EXPECT_EQ(place->relative, row.inside);
    EXPECT_EQ(place->root, row.root);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinInside,
    ::testing::Values(JoinCase {"Empty", "/cases/M100", "", true, "/cases/M100/", ""},
                      JoinCase {"Dot", "/cases/M100", ".", true, "/cases/M100/.", ""},
                      JoinCase {"ForwardSlashes", "/cases/M100", "Evidence/a.pdf", true, "/cases/M100/Evidence/a.pdf", "Evidence/a.pdf"},
                      JoinCase {"Backslashes", "/cases/M100", "Evidence\\a.pdf", true, "/cases/M100/Evidence/a.pdf", "Evidence/a.pdf"},
                      JoinCase {"LeadingDot", "/cases/M100", "./a.pdf", true, "/cases/M100/./a.pdf", "a.pdf"},
                      JoinCase {"RepeatedSeparators", "/cases/M100", "a//b", true, "/cases/M100/a//b", "a/b"},
                      JoinCase {"RootEndingInSeparator", "/cases/M100/", "a.pdf", true, "/cases/M100/a.pdf", "a.pdf"},
                      JoinCase {"ThreeDotsIsAName", "/cases/M100", "...", true, "/cases/M100/...", "..."},
                      JoinCase {"DotDot", "/cases/M100", "..", false, "", ""},
                      JoinCase {"DotDotInTheMiddle", "/cases/M100", "a/../b", false, "", ""},
                      JoinCase {"DotDotFirst", "/cases/M100", "../x", false, "", ""},
                      JoinCase {"DotDotAfterBackslash", "/cases/M100", "a\\..", false, "", ""},
                      JoinCase {"Absolute", "/cases/M100", "/etc/passwd", false, "", ""},
                      JoinCase {"BackslashRoot", "/cases/M100", "\\x", false, "", ""},
                      JoinCase {"DriveAndRoot", "/cases/M100", "C:\\x", false, "", ""},
                      JoinCase {"DriveRelative", "/cases/M100", "C:x", false, "", ""},
                      JoinCase {"Share", "/cases/M100", "\\\\server\\share\\x", false, "", ""},
                      JoinCase {"EmbeddedNul", "/cases/M100", "a.txt\0/../../x"s, false, "", ""}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ResolveInCase, AnUnchosenRootAnswersNotChosenBeforeTheRelativePathIsLookedAt)
{
    FileAccessScope scope;
    auto place = resolve_in_case(scope, "/nowhere", "../x");
    ASSERT_FALSE(place);
    EXPECT_EQ(place.error().code, "not_chosen");
}

TEST(ComponentText, ReplacesBytesThatAreNotUtf8)
{
    EXPECT_EQ(component_text("Lease.pdf"), "Lease.pdf");
    EXPECT_EQ(component_text("caf\xE9.pdf"), "caf\xEF\xBF\xBD.pdf");
}

TEST(PartialFileName, ReplacesTheExtensionOrAppendsOne)
{
    std::pair<char const*, char const*> rows[] = {
        {"case-folders.json", "case-folders.partial"}, {"3f2a.json", "3f2a.partial"}, {"notes", "notes.partial"},
        {".env", ".env.partial"}, {"a.b.c", "a.b.partial"}, {"name.", "name.partial"}, {"x.txt", "x.partial"},
    };
    for (auto [target, partial] : rows)
        EXPECT_EQ(partial_file_name(target), partial) << target;
}

TEST(FreeNameCandidate, NumbersTheStemAndKeepsTheExtension)
{
    struct Row {
        char const* name;
        unsigned number;
        char const* candidate;
    } rows[] = {
        {"Lease.pdf", 1, "Lease.pdf"},         {"Lease.pdf", 2, "Lease (2).pdf"}, {"Lease.pdf", 3, "Lease (3).pdf"},
        {"archive.tar.gz", 2, "archive.tar (2).gz"}, {"README", 2, "README (2)"},   {".env", 2, ".env (2)"},
        {"name.", 2, "name (2)."},              {"", 1, "file"},                  {"", 2, "file (2)"},
    };
    for (auto const& row : rows)
        EXPECT_EQ(free_name_candidate(row.name, row.number), row.candidate) << row.name << " " << row.number;
}

TEST(TextKind, FollowsTheExtensionInAnyLetterCase)
{
    EXPECT_EQ(text_kind("Notes.TXT"), TextKind::Plain);
    for (auto name : {"a.md", "a.csv", "a.eml", "a.xml", "a.htm", "a.json", "a.HTML"})
        EXPECT_EQ(text_kind(name), TextKind::Plain) << name;
    EXPECT_EQ(text_kind("Brief.Pdf"), TextKind::Pdf);
    EXPECT_EQ(text_kind("Brief.docx"), TextKind::Docx);
    for (auto name : {"photo.jpg", "scan.tiff", "README", ".txt", "a.doc", "a.txt.bak"})
        EXPECT_EQ(text_kind(name), TextKind::None) << name;
}

TEST(ReduceDocumentXml, TurnsParagraphsAndTabsIntoTextAndReplacesEntitiesOnce)
{
    struct Row {
        char const* xml;
        char const* text;
    } rows[] = {
        {"<w:p><w:r><w:t>A</w:t></w:r></w:p><w:p><w:r><w:t>B</w:t><w:tab/><w:t>C</w:t></w:r></w:p>", "A\nB\tC\n"},
        {"<w:t>R &amp; D &lt;draft&gt;</w:t>", "R & D <draft>"},
        {"<w:t>&amp;lt;</w:t>", "&lt;"},
        {"<w:t>&#8211; &nbsp; &quot;q&quot; &apos;a&apos;</w:t>", "&#8211; &nbsp; \"q\" 'a'"},
        {"a > b <unclosed", "a  b "},
        {"<w:t xml:space=\"preserve\"> x </w:t>", " x "},
    };
    for (auto const& row : rows)
        EXPECT_EQ(reduce_document_xml(row.xml), row.text) << row.xml;
}

TEST(Utf8, ReplacesEachInvalidSequenceAndCutsOnCharacterBoundaries)
{
    EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(to_valid_utf8("\xE2\x82"), "\xEF\xBF\xBD");                       // a cut-off character is one
    EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");   // no surrogates
    EXPECT_EQ(to_valid_utf8("\xE2\x82\xAC"), "\xE2\x82\xAC");
    EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));                                   // overlong
    EXPECT_EQ(cut_utf8("ab\xE2\x82\xAC", 4), "ab");
    EXPECT_EQ(cut_utf8("ab\xE2\x82\xAC", 5), "ab\xE2\x82\xAC");
    EXPECT_EQ(cut_utf8("abc", 2), "ab");
}

}
}
