// Text extraction: plain kinds, DOCX archives written here with libzip, and
// PDFs written here by hand, read through the helper process.

#include "drive/drive_support.hpp"
#include "drive/text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace qj::testing {
namespace {

namespace fs = std::filesystem;

// A PDF with one page per text, Helvetica, offsets computed as written.
std::string make_pdf(std::vector<std::string> const& pages)
{
    // The place in this list fixes the object number, index plus one, and the references are
    // written out as numbers. Catalog, page tree and font are therefore 1, 2 and 3, and page i
    // takes 4 + 2i for itself and 5 + 2i for its content. An object added in between would shift
    // every later reference.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // With two pages this gives "4 0 R 6 0 R ", the odd numbers between being the content streams.
    for (size_t index = 0; index < pages.size(); ++index)
        kids += std::to_string(4 + 2 * index) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (size_t index = 0; index < pages.size(); ++index) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(5 + 2 * index) +
                          " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        // The text goes into a PDF string as it is, so a backslash or an unbalanced parenthesis in
        // it would break the string.
        auto content = "BT /F1 24 Tf 72 700 Td (" + pages[index] + ") Tj ET";
        // The length counts the content alone, without the line feed before "endstream".
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t index = 0; index < objects.size(); ++index) {
        // The offset is taken before the object is appended, so it points at the first digit of
        // the object's number, as the cross-reference table requires.
        offsets.push_back(pdf.size());
        pdf += std::to_string(index + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
    }
    auto xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (auto offset : offsets) {
        // An entry must be exactly 20 bytes: ten digits, a space, five digits, a space, the
        // letter, a space and the line feed. Readers find entries by multiplying, so the space
        // before the line feed cannot go.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    // The size is the highest object number plus one, and "startxref" leads the reader to the
    // table recorded above.
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// A ZIP archive holding the given entries, deflated.
void make_zip(fs::path const& path, std::vector<std::pair<std::string, std::string>> const& entries,
              char const* password = nullptr, bool stored = false)
{
    int error = 0;
    // An archive already at this path is emptied first, so no entry of an earlier one is left
    // over.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT returns from this helper only, and the calling test goes on. It also needs
    // the function to return void.
    ASSERT_NE(archive, nullptr);
    for (auto const& [name, content] : entries) {
        // libzip neither copies nor frees this buffer, and it reads it only when the archive is
        // closed. The entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0);
        // Stored entries keep their bytes readable in the file, which lets a test find and change
        // one of them.
        if (stored) {
            ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
        }
        if (password) {
            ASSERT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password), 0);
        }
    }
    // Nothing is compressed or written before this call, so errors in the entries and on the disk
    // show up here.
    ASSERT_EQ(zip_close(archive), 0);
}

// The body goes in without escaping or checking, so callers write their own entities and can also
// put in bytes that are not UTF-8.
std::string document_xml(std::string const& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           body + "</w:body></w:document>";
}

// Only the program is set; the limits on memory and time keep their defaults, and a test that
// needs others changes its copy.
PdfTextHelper built_helper()
{
    PdfTextHelper helper;
    helper.executable = QJ_PDF_TEXT_HELPER;
    return helper;
}

// Tests reach the extraction in two ways: through the router, as the application does, or
// directly, with a helper of their own choosing. Both read files under one temporary case folder,
// made new for each test.
class TextExtraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_path);
        // This stands for the user having picked the folder. The command only works in roots that
        // the scope allows.
        application.asset_scope().allow_directory(root_path);
    }

    // No details are asked for, so a good answer is the text as a JSON string, while a rejection
    // is an object with a code and a message.
    Answer text_of(std::string const& relative)
    {
        return call(application, "drive_text", {{"root", root_path.string()}, {"relativePath", relative}});
    }

    Result<ExtractedText> extract(fs::path const& path, PdfTextHelper const& helper)
    {
        // The extraction gets an open descriptor and takes it over. The name is passed beside it
        // because the kind of text follows from the extension, which a descriptor does not tell.
        FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_GE(file.get(), 0) << path;
        return extract_text(std::move(file), path.filename().native(), helper);
    }

    // A stand-in for the helper that behaves as the script says.
    PdfTextHelper script_helper(std::string const& body)
    {
        // Every call writes the same file, so a helper made earlier runs the newest script. It
        // lies beside the case folder, not in it.
        auto script = temp / "helper.sh";
        write_file(script, "#!/bin/sh\n" + body + "\n");
        // Without the execute permission the script could not be started, and every test with it
        // would see the same failure.
        fs::permissions(script, fs::perms::owner_all);
        PdfTextHelper helper;
        helper.executable = script;
        // A short limit keeps the stalling case quick. A test whose script has to run longer must
        // raise it.
        helper.wall_limit = std::chrono::milliseconds(300);
        return helper;
    }

    // The order of the members matters: the root path is built from the temporary folder, and the
    // folder, destroyed last, is removed only after the application is gone.
    TempFolder temp;
    fs::path root_path = temp / "case";
    FakeApplication application;
};

TEST_F(TextExtraction, PlainKindsAreDecodedLenientlyAndOtherKindsAreEmpty)
{
    write_file(root_path / "Notes.TXT", "line one\nline two");
    write_file(root_path / "mail.eml", "caf\xE9 au lait");
    write_file(root_path / "page.html", "<p>kept &amp; as is</p>");
    write_file(root_path / "photo.jpg", "\xFF\xD8\xFF");
    write_file(root_path / "README", "no extension");
    EXPECT_EQ(text_of("Notes.TXT").value(), "line one\nline two");
    EXPECT_EQ(text_of("mail.eml").value(), "caf\xEF\xBF\xBD au lait");
    EXPECT_EQ(text_of("page.html").value(), "<p>kept &amp; as is</p>");
    // The TIFF is never written and still answers an empty text, not an error: a name of another
    // kind gives "" whether or not the file exists.
    for (auto name : {"photo.jpg", "README", "scan.tiff"})
        EXPECT_EQ(text_of(name).json_text, "\"\"") << name;
    // A missing file of a readable kind is an error, and the message keeps the system's own
    // number, 2 for "no such file".
    auto missing = text_of("gone.txt");
    EXPECT_EQ(missing.code(), "file");
    EXPECT_NE(missing.message().find("(os error 2)"), std::string::npos) << missing.message();
    // A folder passes the check of the extension, so it has to be refused when it is read.
    fs::create_directories(root_path / "Folder.txt");
    EXPECT_EQ(text_of("Folder.txt").code(), "file");
}

TEST_F(TextExtraction, LongTextsAreCutOnACharacterBoundary)
{
    // The limit is counted in bytes of UTF-8, not in characters.
    write_file(root_path / "long.txt", std::string(500'000, 'a'));
    EXPECT_EQ(text_of("long.txt").value().get<std::string>().size(), 400'000u);
    // A three-byte character over bytes 399,999 to 400,001 does not fit.
    write_file(root_path / "euro.txt", std::string(399'999, 'a') + "\xE2\x82\xAC" + "tail");
    auto text = text_of("euro.txt").value().get<std::string>();
    EXPECT_EQ(text, std::string(399'999, 'a'));
    // Here the euro sign takes the last three bytes, 399,997 + 3 = 400,000, and is kept.
    write_file(root_path / "exact.txt", std::string(399'997, 'a') + "\xE2\x82\xAC" + "tail");
    EXPECT_EQ(text_of("exact.txt").value().get<std::string>(), std::string(399'997, 'a') + "\xE2\x82\xAC");
    // A bad byte inside the limit is replaced, one past it is cut away, and so
    // is a character the read itself cut short.
    struct Case {
        // The limit applies after bad bytes are replaced, and a replacement mark takes three
        // bytes. In the second row 399,990 + 3 leaves room for 7 of the 20 letters. In the first,
        // the mark would reach 400,002 and is left out whole.
        std::string content;
        std::string text;
    } const cases[] = {
        {std::string(399'999, 'a') + "\xFF" + "tail", std::string(399'999, 'a')},
        {std::string(399'990, 'a') + "\xFF" + std::string(20, 'b'), std::string(399'990, 'a') + "\xEF\xBF\xBD" + std::string(7, 'b')},
        {std::string(400'001, 'a') + "\xFF", std::string(400'000, 'a')},
        {std::string(400'002, 'a') + "\xF0\x9D\x84\x9E", std::string(400'000, 'a')},
    };
    for (auto const& c : cases) {
        write_file(root_path / "edge.txt", c.content);
        EXPECT_EQ(text_of("edge.txt").value().get<std::string>(), c.text);
    }
}

TEST_F(TextExtraction, DocxParagraphsTabsAndEntities)
{
    // The entities here pass through the archive, the scanner and the JSON answer. Each must be
    // decoded once only, so "&amp;lt;" has to arrive as "&lt;" and not as "<".
    make_zip(root_path / "Brief.docx",
             {{"[Content_Types].xml", "<Types/>"},
              {"word/document.xml", document_xml("<w:p><w:r><w:t>A</w:t></w:r></w:p>"
                                                 "<w:p><w:r><w:t>B</w:t><w:tab/><w:t>C</w:t></w:r></w:p>"
                                                 "<w:p><w:r><w:t>R &amp; D &lt;draft&gt; &amp;lt; &#8211;</w:t></w:r></w:p>")}});
    EXPECT_EQ(text_of("Brief.docx").value(), "A\nB\tC\nR & D <draft> &lt; &#8211;\n");
}

// A Word file made by a Word writer, against LibreOffice's own text export of
// it (both made by fixtures/make-word-fixture.mjs).
TEST_F(TextExtraction, DocxHoldsEveryWordOfLibreOfficesTextExport)
{
    fs::copy_file(fs::path(QJ_DRIVE_FIXTURES) / "declaration.docx", root_path / "declaration.docx");
    auto text = text_of("declaration.docx").value().get<std::string>();
    // Words are compared by how often they occur, not by position, since the two programs break
    // lines and place notes differently.
    std::map<std::string, int> ours;
    std::istringstream our_words(text);
    for (std::string word; our_words >> word;)
        ++ours[word];
    std::ifstream export_file(fs::path(QJ_DRIVE_FIXTURES) / "declaration.txt");
    std::string exported((std::istreambuf_iterator<char>(export_file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(exported.empty());
    // A byte order mark would stick to the first exported word, which would then never match ours.
    if (exported.starts_with("\xEF\xBB\xBF"))
        exported.erase(0, 3);
    // Without laying out pages, LibreOffice's export shows the page-number
    // field as 0, where the file's shown result is 1.
    auto page = exported.find("on page 0 of");
    // If the fixture is made anew and no longer has this phrase, the test stops here, before the
    // replacement uses a position that does not exist.
    ASSERT_NE(page, std::string::npos) << exported;
    // The number 12 is the length of "on page 0 of".
    exported.replace(page, 12, "on page 1 of");
    std::map<std::string, int> theirs;
    std::istringstream their_words(exported);
    for (std::string word; their_words >> word;)
        ++theirs[word];
    // The comparison goes one way: our text may hold more words than the export but not fewer.
    // Looking up a word we lack adds it with a count of 0, which then fails the check.
    for (auto const& [word, count] : theirs)
        EXPECT_GE(ours[word], count) << "\"" << word << "\" is missing from:\n" << text;
    // Lines end where the document breaks them; the notes follow the body.
    EXPECT_NE(text.find("First line of the address\nSecond line after break\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Before the page break\nAfter the page break\n"), std::string::npos) << text;
    EXPECT_NE(text.find("on page 1 of the filing"), std::string::npos) << text;
    // The field's instruction must not leak into the text; only its result may show.
    EXPECT_EQ(text.find("PAGE"), std::string::npos) << text;
    // Footnotes come before endnotes, each after a blank line.
    EXPECT_TRUE(text.ends_with("Signed under penalty of perjury.\n\n1 Bill of lading dated March 3, 2022, at HFS-0020.\n\n"
                               "i Invoices 4471 and 4472.\n"))
        << text;
}

TEST_F(TextExtraction, DocxNotesThatCannotBeReadLeaveTheBody)
{
    auto body = document_xml("<w:p><w:r><w:t>Body</w:t></w:r></w:p>");
    // These notes have no reference element of their own, so no number stands before their text.
    auto notes = [](std::string const& text) {
        return "<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
               "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
               "<w:footnote w:id=\"1\"><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:footnote></w:footnotes>";
    };
    make_zip(root_path / "noted.docx", {{"word/document.xml", body}, {"word/footnotes.xml", notes("A footnote.")},
                                        {"word/endnotes.xml", "<w:endnotes><w:endnote w:id=\"1\"><w:p><w:r><w:t>An endnote."
                                                              "</w:t></w:r></w:p></w:endnote></w:endnotes>"}});
    // The footnotes follow the body and the endnotes follow them, whatever kind of note the
    // document refers to first.
    EXPECT_EQ(text_of("noted.docx").value(), "Body\n\nA footnote.\n\nAn endnote.\n");

    // Each case spoils the footnotes in another way: no such part, bytes that are not UTF-8, a
    // part larger than the cap, and a checksum that fails. An empty text means that the part is
    // left out of the archive.
    struct Case {
        char const* name;
        std::string footnotes;
        bool stored = false;
    } const cases[] = {
        {"missing.docx", ""},
        {"latin1.docx", notes("caf\xE9")},
        {"bomb.docx", "<w:footnotes>" + std::string(docx_entry_limit, ' ') + "</w:footnotes>"},
        {"damaged.docx", notes("DAMAGED"), true},
    };
    for (auto const& c : cases) {
        std::vector<std::pair<std::string, std::string>> entries {{"word/document.xml", body}};
        if (!c.footnotes.empty())
            entries.emplace_back("word/footnotes.xml", c.footnotes);
        make_zip(root_path / c.name, entries, nullptr, c.stored);
        if (c.stored) {
            // A changed byte in the stored part: its checksum no longer holds.
            auto bytes = read_file(root_path / c.name);
            // The new text has the same length, so every size and offset in the archive still
            // holds and only the checksum is wrong. The search works because the entry is stored;
            // in a compressed one the word would not be found and the replacement would throw.
            bytes.replace(bytes.find("DAMAGED"), 7, "damaged");
            write_file(root_path / c.name, bytes);
        }
        // The command succeeds with the body alone. Nothing of a spoiled part may remain, not even
        // the text read before the fault was found.
        EXPECT_EQ(text_of(c.name).json_text, "\"Body\\n\"") << c.name;
    }
}

TEST_F(TextExtraction, DocxIsReadUpToTheLimitOnTheWholeAndSaysWhenItWasCut)
{
    auto paragraph = [](std::string const& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; };
    // The body fills most of the limit; the note takes it past.
    make_zip(root_path / "long.docx",
             {{"word/document.xml", document_xml(paragraph(std::string(399'990, 'a')))},
              {"word/footnotes.xml", "<w:footnotes><w:footnote w:id=\"1\">" + paragraph("A note past the limit") +
                                         "</w:footnote></w:footnotes>"}});
    // With details the answer is an object that holds the text and whether it was cut.
    auto cut = call(application, "drive_text",
                    {{"root", root_path.string()}, {"relativePath", "long.docx"}, {"details", true}});
    ASSERT_TRUE(cut.ok) << cut.json_text;
    // The paragraph's end and the blank line bring the body to 399,992 bytes, so 8 bytes of the
    // note fit: "A note p". The limit covers body and notes together.
    EXPECT_EQ(cut.value()["text"], std::string(399'990, 'a') + "\n\nA note p");
    EXPECT_EQ(cut.value()["truncated"], true);
    // Without details the answer is the text alone, as before.
    EXPECT_EQ(text_of("long.docx").value().get<std::string>().size(), text_limit);

    // A document part larger than the cap is read only as far as the limit.
    std::string huge = document_xml(paragraph(std::string(500'000, 'b')) + std::string(docx_entry_limit, ' '));
    // The text comes before the padding, so the text limit is reached and reading stops before the
    // cap on the part. A part that gives no text runs into the cap instead and is refused.
    make_zip(root_path / "huge.docx", {{"word/document.xml", huge}});
    auto answer = call(application, "drive_text",
                       {{"root", root_path.string()}, {"relativePath", "huge.docx"}, {"details", true}});
    ASSERT_TRUE(answer.ok) << answer.json_text;
    EXPECT_EQ(answer.value()["text"], std::string(text_limit, 'b'));
    EXPECT_EQ(answer.value()["truncated"], true);

    write_file(root_path / "short.txt", "short");
    auto whole = call(application, "drive_text",
                      {{"root", root_path.string()}, {"relativePath", "short.txt"}, {"details", true}});
    EXPECT_EQ(whole.value(), nlohmann::json({{"text", "short"}, {"truncated", false}}));
    // A value that is not a boolean is rejected and not taken for true.
    auto bad = call(application, "drive_text",
                    {{"root", root_path.string()}, {"relativePath", "short.txt"}, {"details", "yes"}});
    EXPECT_FALSE(bad.ok);
}

TEST_F(TextExtraction, DocxFailuresAnswerTheReadersDescription)
{
    // The archive itself is sound; it only lacks the part that holds the body.
    make_zip(root_path / "empty.docx", {{"word/other.xml", "<x/>"}});
    auto missing = text_of("empty.docx");
    // The whole answer is compared as text, so the order of its keys counts as well.
    EXPECT_EQ(missing.json_text, R"({"status":0,"code":"file","message":"No such file"})");

    write_file(root_path / "fake.docx", "just some text, not an archive");
    auto not_zip = text_of("fake.docx");
    EXPECT_EQ(not_zip.json_text, R"({"status":0,"code":"file","message":"Not a zip archive"})");

    // Bad bytes in the body fail the whole file. Plain text files have them replaced, and notes
    // are dropped for them. On Linux, error 84 is EILSEQ, an invalid byte sequence.
    make_zip(root_path / "latin1.docx", {{"word/document.xml", document_xml("<w:t>caf\xE9</w:t>")}});
    auto invalid = text_of("latin1.docx");
    EXPECT_EQ(invalid.code(), "file");
    EXPECT_NE(invalid.message().find("(os error 84)"), std::string::npos) << invalid.message();
}

TEST_F(TextExtraction, DocxEncryptedEntryIsRefused)
{
    // The second argument asks about writing. A libzip built without AES cannot make the archive,
    // so the test is skipped and not failed.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "this libzip cannot write encrypted entries";
    make_zip(root_path / "locked.docx", {{"word/document.xml", document_xml("<w:t>secret</w:t>")}}, "password");
    auto locked = text_of("locked.docx");
    // The entry is refused for want of a password; none can be given through the command.
    EXPECT_EQ(locked.json_text, R"({"status":0,"code":"file","message":"No password provided"})");
}

TEST_F(TextExtraction, DocxThatUnpacksPastTheCapIsRefused)
{
    // A few hundred kilobytes on disk, more than the cap once unpacked.
    make_zip(root_path / "bomb.docx", {{"word/document.xml", std::string(docx_entry_limit + 1, '<')}});
    // The file on disk stays under 1 MiB, which shows that the refusal comes from the unpacked
    // size and not from the size of the file.
    EXPECT_LT(fs::file_size(root_path / "bomb.docx"), 1u << 20);
    auto bomb = text_of("bomb.docx");
    EXPECT_EQ(bomb.code(), "file");
    EXPECT_EQ(bomb.message(), "That file is too large to read.");
}

TEST_F(TextExtraction, PdfTextComesFromTheHelper)
{
    write_file(root_path / "Brief.pdf", make_pdf({"Hello PDF", "Second page"}));
    auto text = extract(root_path / "Brief.pdf", built_helper());
    ASSERT_TRUE(text) << text.error().message;
    // The pages are searched for and not compared whole, because the spacing and page breaks
    // around them are the parser's own.
    EXPECT_NE(text->text.find("Hello PDF"), std::string::npos) << text->text;
    EXPECT_NE(text->text.find("Second page"), std::string::npos) << text->text;
    // The pages have to come out in their order in the document.
    EXPECT_LT(text->text.find("Hello PDF"), text->text.find("Second page"));
    EXPECT_FALSE(text->truncated);
}

TEST_F(TextExtraction, PdfThroughTheCommandUsesTheHelperBesideTheProgram)
{
    write_file(root_path / "Brief.pdf", make_pdf({"Through the command"}));
    // The test cannot pass a helper here, so this also covers how the command finds the program by
    // itself.
    auto answer = text_of("Brief.pdf");
    ASSERT_TRUE(answer.ok) << answer.json_text;
    EXPECT_NE(answer.value().get<std::string>().find("Through the command"), std::string::npos);
}

TEST_F(TextExtraction, BrokenPdfAnswersTheParsersError)
{
    // The header is right, so the file is taken for a PDF and the failure comes from parsing what
    // follows.
    write_file(root_path / "broken.pdf", "%PDF-1.4\nthis is not really a PDF at all\n");
    auto text = extract(root_path / "broken.pdf", built_helper());
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().code, "file");
    auto message = text.error().message;
    // One plain sentence, then the parser's own detail once, without its labels.
    EXPECT_TRUE(message.starts_with("This PDF is damaged and can't be read. ")) << message;
    // Leaving out the first letter matches both "Error: " and "error: ".
    EXPECT_EQ(message.find("rror: "), std::string::npos) << message;
}

TEST_F(TextExtraction, HelperThatCrashesOrStallsGivesTheUnreadableError)
{
    write_file(root_path / "a.pdf", make_pdf({"x"}));
    // These are a death by signal, a run past the 300 ms limit and an exit code with no sentence
    // of its own. The exec puts the sleep in the shell's place, so stopping the helper stops the
    // sleep too and leaves no child behind.
    for (auto body : {"kill -SEGV $$", "exec /bin/sleep 30", "exit 1"}) {
        auto text = extract(root_path / "a.pdf", script_helper(body));
        ASSERT_FALSE(text) << body;
        EXPECT_EQ(text.error(), pdf_unreadable_error()) << body;
    }
    EXPECT_EQ(pdf_unreadable_error().message, "This PDF could not be read.");
}

TEST_F(TextExtraction, HelperLimitsApply)
{
    write_file(root_path / "a.pdf", make_pdf({"x"}));
    // The PDF is a good one and the program is the real one, so the failure can only come from the
    // memory limit.
    auto starved = built_helper();
    starved.memory_bytes = 1 << 20;   // too little to even load the parser
    auto text = extract(root_path / "a.pdf", starved);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), pdf_unreadable_error());
}

TEST_F(TextExtraction, EndlessHelperOutputIsCutAndTheHelperStopped)
{
    write_file(root_path / "a.pdf", make_pdf({"x"}));
    // Each line is three bytes, "é" and a line feed, so an end at the limit can fall inside a
    // character.
    auto helper = script_helper("exec /usr/bin/yes \xC3\xA9");
    // The limit is raised far above 300 ms so that the length of the text, and not the time, ends
    // the run.
    helper.wall_limit = std::chrono::milliseconds(60'000);
    auto text = extract(root_path / "a.pdf", helper);
    // Stopping a helper that has already given enough text is a success, unlike stopping one that
    // has stalled.
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_LE(text->text.size(), text_limit);
    // At 400,000 bytes, 133,333 whole lines make 399,999 and half a character is dropped. The
    // margin leaves room for such a cut.
    EXPECT_GE(text->text.size(), text_limit - 3);
    EXPECT_TRUE(text->text.starts_with("\xC3\xA9\n\xC3\xA9\n"));
    EXPECT_TRUE(text->truncated);
}

TEST_F(TextExtraction, HelperErrorsAreAPlainSentenceWithTheDetailAfterIt)
{
    write_file(root_path / "a.pdf", "x");
    // The exit code chooses the sentence, and what the helper wrote to its error output follows as
    // the detail. The detail loses its labels, even two in a row, starts with a capital and ends
    // in one full stop, so "Syntax Error: error: bad xref." becomes "Bad xref." With no output the
    // sentence stands alone, and code 6 leaves the detail out.
    std::pair<char const*, char const*> rows[] = {
        {"echo 'disk gone' >&2; exit 3", "This PDF couldn't be read from the disk. Disk gone."},
        {"echo 'error: Couldn'\\''t read xref table' >&2; exit 4",
         "This PDF is damaged and can't be read. Couldn't read xref table."},
        {"echo 'Syntax Error: error: bad xref.' >&2; exit 4", "This PDF is damaged and can't be read. Bad xref."},
        {"exit 4", "This PDF is damaged and can't be read."},
        {"echo 'the document is encrypted' >&2; exit 6", "This PDF is encrypted."},
        {"echo 'page 2 could not be read' >&2; exit 5", "The text of this PDF couldn't be read. Page 2 could not be read."},
    };
    for (auto [body, message] : rows) {
        // The scripts never read the file, so its content does not matter; only the extension has
        // to be right for the helper to be started.
        auto text = extract(root_path / "a.pdf", script_helper(body));
        ASSERT_FALSE(text) << body;
        EXPECT_EQ(text.error().message, message);
    }
}

}
}
