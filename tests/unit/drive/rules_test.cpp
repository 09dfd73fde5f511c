// The pure rules of the case folder: the chosen-path gate's text checks, the
// relative-path join, partial and free names, text kinds, the text of Word's
// XML and UTF-8 handling.

#include "drive/add.hpp"
#include "drive/chosen.hpp"
#include "drive/files.hpp"
#include "drive/text.hpp"
#include "drive/utf8.hpp"
#include "drive/word_text.hpp"

#include <gtest/gtest.h>

namespace qj {
namespace {

using namespace std::string_literals;

// The scope is opened to the whole file system, so a refusal here can only come from the check of
// the text itself and not from the scope. A text has to begin with a forward slash: drive letters
// and leading backslashes do not count as absolute.
TEST(EnsureChosen, RefusesTextsThatAreNotAbsolutePathsBeforeAskingTheScope)
{
    FileAccessScope scope;
    scope.allow_directory("/");
    // The s suffix matters for the last text. As a plain char pointer it would end at the NUL and
    // become "/tmp", an absolute path that the open scope allows, so the loop would fail on it.
    for (auto const& text : {""s, "Cases/M100"s, "C:Cases"s, "\\Cases"s, "C:\\Cases"s, "/tmp\0/../etc"s}) {
        auto chosen = ensure_chosen(scope, text);
        ASSERT_FALSE(chosen) << text;
        EXPECT_EQ(chosen.error(), not_chosen_error());
    }
    // The wording is pinned because the user reads it; a change to the message has to be made here
    // too.
    EXPECT_EQ(not_chosen_error().message, "Choose that file or folder again: only what you pick or drop can be used.");
    auto chosen = ensure_chosen(scope, "/tmp/./x//y");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, "/tmp/./x//y");   // as passed, not the canonical form
}

// One row of the join table. The relative path is a std::string so that a row can carry an
// embedded NUL, while the other texts are plain literals. The two expected paths are compared only
// when the row joins, so refused rows leave them empty.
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

// A good join gives two forms of the path. The joined one is the root and the text put together,
// with backslashes turned into slashes; the relative one has empty and "." parts taken out. For
// "./a.pdf" these are "/cases/M100/./a.pdf" and "a.pdf", and for "." the relative form is empty,
// meaning the root itself.
TEST_P(JoinInside, JoinsOnlyPlainNames)
{
    auto const& row = GetParam();
    auto place = join_inside(row.root, row.relative);
    if (!row.joins) {
        // Every refused row has to give the same error, whether the cause is a "..", an absolute
        // start, a drive, a share or a NUL.
        ASSERT_FALSE(place) << row.relative;
        EXPECT_EQ(place.error(), bad_path_error());
        // A refused row ends here, since the checks below read the joined place, which it does not
        // have.
        return;
    }
    ASSERT_TRUE(place) << row.relative;
    EXPECT_EQ(place->joined, row.joined);
    EXPECT_EQ(place->relative, row.inside);
    // The root comes back as it was given, even when it ends in a separator as in the
    // RootEndingInSeparator row.
    EXPECT_EQ(place->root, row.root);
}

// The last argument turns each row's name into the test's name, so names must be unique and made
// of letters and digits. Backslashes separate names just as slashes do, which is why "a\\.." is
// refused like "a/..", and "C:x" is refused although it would be an ordinary file name on a POSIX
// system. "..." is accepted because only exactly two dots climb.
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

// Both arguments are bad on purpose: the scope allows nothing, and the relative path climbs out.
// The code of the answer therefore shows which check ran first, so a caller with an unchosen root
// learns nothing about the path.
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
    // The lone byte E9 is "é" in Latin-1 but begins a longer sequence in UTF-8. It becomes U+FFFD,
    // the bytes EF BF BD, and the rest of the name stays.
    EXPECT_EQ(component_text("caf\xE9.pdf"), "caf\xEF\xBF\xBD.pdf");
}

// Only the last extension is replaced, so "a.b.c" gives "a.b.partial". A leading dot does not
// start an extension, so ".env" gets one appended, while the lone dot ending "name." counts as an
// empty extension and is replaced. Names that differ only in extension share a partial name:
// "x.txt" and "x.json" would both give "x.partial".
TEST(PartialFileName, ReplacesTheExtensionOrAppendsOne)
{
    std::pair<char const*, char const*> rows[] = {
        {"case-folders.json", "case-folders.partial"}, {"3f2a.json", "3f2a.partial"}, {"notes", "notes.partial"},
        {".env", ".env.partial"}, {"a.b.c", "a.b.partial"}, {"name.", "name.partial"}, {"x.txt", "x.partial"},
    };
    for (auto [target, partial] : rows)
        EXPECT_EQ(partial_file_name(target), partial) << target;
}

// Number 1 stands for the name as it is, so a search for a free name can start there and count up.
// From 2 on the number goes before the last extension, which turns "archive.tar.gz" into
// "archive.tar (2).gz". An empty name falls back to "file" before it is numbered.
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
    // A name that is all extension, such as ".txt", has no kind, and only the last extension
    // counts, so "a.txt.bak" is not plain text. The older "doc" format is not taken for a DOCX.
    for (auto name : {"photo.jpg", "scan.tiff", "README", ".txt", "a.doc", "a.txt.bak"})
        EXPECT_EQ(text_kind(name), TextKind::None) << name;
}

// What a reader of the document sees, whatever the markup around it.
TEST(WordText, KeepsWhatTheDocumentShows)
{
    // These builders keep the rows short. The others call this one through a reference capture, so
    // it has to be declared first.
    auto run = [](std::string const& inside) { return "<w:r>" + inside + "</w:r>"; };
    auto t = [&](std::string const& text) { return run("<w:t xml:space=\"preserve\">" + text + "</w:t>"); };
    // A field runs from "begin" over its instruction to "separate", then over its result to "end".
    // In the nested row the inner result "3" lies inside the outer instruction and stays hidden,
    // so only "yes" and the full stop remain. The TOC field has no "separate" and shows nothing,
    // but its "end" must still switch the text on again for "after".
    auto field = [&](std::string const& type) { return run("<w:fldChar w:fldCharType=\"" + type + "\"/>"); };
    auto instruction = [&](std::string const& text) { return run("<w:instrText>" + text + "</w:instrText>"); };
    // Each paragraph ends with one line feed, also when it is empty. In the text box row the first
    // line feed closes the paragraph in the box and the second the one around it. In the last row,
    // numbers follow the order of the references and not their ids: footnotes 1 and 3 show as 1
    // and 2, endnotes count separately in roman numerals, and a reference with a custom mark
    // prints nothing because its mark follows as text.
    struct Row {
        std::string xml;
        std::string text;
    } const rows[] = {
        {"<w:p>" + t("A") + "</w:p><w:p><w:r><w:t>B</w:t><w:tab/><w:t>C</w:t></w:r></w:p>", "A\nB\tC\n"},
        {"<w:p/><w:p>" + t("after an empty paragraph") + "</w:p>", "\nafter an empty paragraph\n"},
        // Line, page and column breaks and carriage returns end a line.
        {"<w:p>" + t("First line of the address") + run("<w:br/>") + t("Second line after break") + "</w:p>",
         "First line of the address\nSecond line after break\n"},
        {"<w:p>" + t("one") + run("<w:br w:type=\"page\"/>") + t("two") + run("<w:cr/>") + t("three") +
             run("<w:br w:type=\"column\"/>") + t("four") + "</w:p>",
         "one\ntwo\nthree\nfour\n"},
        // A field shows its result, never its instruction, however nested.
        {"<w:p>" + t("Page ") + field("begin") + instruction(" PAGE ") + field("separate") + t("7") + field("end") + "</w:p>",
         "Page 7\n"},
        {"<w:p>" + field("begin") + instruction(" IF ") + field("begin") + instruction(" PAGE ") + field("separate") + t("3") +
             field("end") + instruction(" = 3 \"yes\" ") + field("separate") + t("yes") + field("end") + t(".") + "</w:p>",
         "yes.\n"},
        {"<w:p><w:fldSimple w:instr=\" NUMPAGES \">" + t("12") + "</w:fldSimple></w:p>", "12\n"},
        {"<w:p>" + field("begin") + instruction(" TOC ") + field("end") + t("after") + "</w:p>", "after\n"},
        // Tables: each cell's paragraphs on lines of their own.
        {"<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr><w:tc><w:p>" + t("Cell A") +
             "</w:p></w:tc><w:tc><w:p>" + t("Cell B") + "</w:p></w:tc></w:tr></w:tbl>",
         "Cell A\nCell B\n"},
        // Right-to-left text is kept in its logical order.
        {"<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:rPr><w:rtl/></w:rPr><w:t>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D</w:t></w:r></w:p>",
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n"},
        // Markup that holds no text: tab stops, drawing offsets, a repeated fallback.
        {"<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>" + t("x") + "</w:p>", "x\n"},
        {"<w:p><w:r><w:drawing><wp:anchor><wp:positionH><wp:posOffset>914400</wp:posOffset></wp:positionH></wp:anchor>"
         "</w:drawing></w:r>" + t("caption") + "</w:p>",
         "caption\n"},
        {"<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:txbxContent><w:p>" + t("in the box") +
             "</w:p></w:txbxContent></mc:Choice><mc:Fallback><w:txbxContent><w:p>" + t("in the box") +
             "</w:p></w:txbxContent></mc:Fallback></mc:AlternateContent></w:r></w:p>",
         "in the box\n\n"},
        // Deleted text of a tracked change is still the file's text, as is math.
        {"<w:p><w:del><w:r><w:delText>struck</w:delText></w:r></w:del><m:oMath><m:r><m:t>x=1</m:t></m:r></m:oMath></w:p>",
         "struckx=1\n"},
        // Entities: the five predefined ones once, from left to right; others as they stand.
        {"<w:t>R &amp; D &lt;draft&gt;</w:t>", "R & D <draft>"},
        {"<w:t>&amp;lt;</w:t>", "&lt;"},
        {"<w:t>&#8211; &nbsp; &quot;q&quot; &apos;a&apos; &unterminated</w:t>", "&#8211; &nbsp; \"q\" 'a' &unterminated"},
        {"<w:t>a > b</w:t>", "a > b"},
        {"<?xml version=\"1.0\"?><!-- <w:t>not text</w:t> --><w:t><![CDATA[<kept> ]] ]>]]></w:t>", "<kept> ]] ]>"},
        {"<w:t attr=\"a > b\">quoted</w:t>", "quoted"},
        // Another prefix for the same namespace.
        {"<x:document xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><x:p><x:r><x:t>other</x:t>"
         "<x:br/></x:r></x:p><w:p><w:r><w:t>not Word's</w:t></w:r></w:p></x:document>",
         "other\n\n"},
        // Reference marks are numbered as Word numbers them by default.
        {"<w:p>" + t("late.") + run("<w:footnoteReference w:id=\"1\"/>") + t(" twice.") + run("<w:endnoteReference w:id=\"2\"/>") +
             run("<w:footnoteReference w:id=\"3\"/>") + run("<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"4\"/>") +
             t("*") + "</w:p>",
         "late.1 twice.i2*\n"},
    };
    // Each row is read twice, once whole and once in pieces, and both have to give the same text.
    for (auto const& row : rows) {
        EXPECT_EQ(word_text(row.xml), row.text) << row.xml;
        // Read a byte at a time, as a stream may split it anywhere.
        std::string text;
        // The limit is close to the largest size there is, so no row can reach it and the
        // comparison covers the full text.
        WordTextScanner scanner(text, std::string::npos - 1);
        // The scanner has to carry its state from one feed to the next: a tag, an entity, the
        // "]]>" of a CDATA section and a Hebrew letter of two bytes are all split here. No
        // finishing call follows, so the text must be complete after the last byte.
        for (char byte : row.xml)
            scanner.feed({&byte, 1});
        EXPECT_EQ(text, row.text) << "byte by byte: " << row.xml;
    }
}

TEST(WordText, NotesFollowEachAfterABlankLineWithoutTheSeparators)
{
    // The space before the body stands between the number, which comes from the Ref element, and
    // the text of the note.
    auto note = [](std::string const& element, std::string const& attributes, std::string const& body) {
        return "<w:" + element + attributes + "><w:p><w:r><w:" + element + "Ref/></w:r><w:r><w:t xml:space=\"preserve\"> " +
               body + "</w:t></w:r></w:p></w:" + element + ">";
    };
    // The two separator notes come first in the part but must neither be shown nor counted, or the
    // first real note would not be number 1.
    auto notes = "<w:footnotes>" + note("footnote", " w:type=\"separator\" w:id=\"-1\"", "----") +
                 note("footnote", " w:type=\"continuationSeparator\" w:id=\"0\"", "----") +
                 note("footnote", " w:id=\"1\"", "First note.") + note("footnote", " w:id=\"2\"", "Second note.") +
                 "</w:footnotes>";
    // The scanner appends to a text that already holds the body. Each note is set off by a blank
    // line from what stands before it.
    std::string text = "Body.\n";
    WordTextScanner scanner(text, 1000, WordPart::Notes);
    scanner.feed(notes);
    EXPECT_EQ(text, "Body.\n\n1 First note.\n\n2 Second note.\n");
    // With nothing in the text yet, the first note gets no blank line before it. Endnotes are
    // numbered in roman numerals.
    EXPECT_EQ(word_text("<w:endnotes>" + note("endnote", " w:id=\"1\"", "End.") + "</w:endnotes>", WordPart::Notes), "i End.\n");

    // The limit stops the reading once the text has gone past it.
    std::string limited;
    // A limit of 4 stops the scanner only after a run has taken the text past it, so all six
    // letters of "abcdef" are kept and the next run is not read. The result can therefore be
    // longer than the limit, and a caller that needs an exact length has to cut it.
    WordTextScanner small(limited, 4);
    small.feed("<w:t>abcdef</w:t><w:t>never read</w:t>");
    EXPECT_TRUE(small.full());
    EXPECT_EQ(limited, "abcdef");
}

TEST(Utf8, ReplacesEachInvalidSequenceAndCutsOnCharacterBoundaries)
{
    // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(to_valid_utf8("\xE2\x82"), "\xEF\xBF\xBD");                       // a cut-off character is one
    // After ED only 80 to 9F may follow, so A0 does not continue it and each of the three bytes is
    // replaced separately. The cut-off character above gives a single mark because its two bytes
    // are a valid beginning.
    EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");   // no surrogates
    EXPECT_EQ(to_valid_utf8("\xE2\x82\xAC"), "\xE2\x82\xAC");
    EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));                                   // overlong
    // The euro sign takes bytes 2 to 4. A cut at 4 would leave two of its three bytes, so it is
    // dropped whole and "ab" remains; at 5 it just fits.
    EXPECT_EQ(cut_utf8("ab\xE2\x82\xAC", 4), "ab");
    EXPECT_EQ(cut_utf8("ab\xE2\x82\xAC", 5), "ab\xE2\x82\xAC");
    EXPECT_EQ(cut_utf8("abc", 2), "ab");
}

}
}
