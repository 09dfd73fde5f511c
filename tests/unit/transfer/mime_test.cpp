/*
 * Checks the lookup from a file path to its content type, one table row per path. Each row goes
 * through mime_for_extension and is compared with the exact type expected.
 */
#include "transfer/mime.hpp"

#include <gtest/gtest.h>

namespace qj {
namespace {

struct MimeCase {
    char const* path;
    char const* type;
};

class MimeForExtension : public ::testing::TestWithParam<MimeCase> {
};

TEST_P(MimeForExtension, NamesTheTypeOfTheLastExtension)
{
    EXPECT_EQ(mime_for_extension(GetParam().path), GetParam().type);
}

// Case is ignored and only the last extension counts, so "memo.txt.msg" is a message and
// "archive.tar.gz" is unknown. A leading dot, a trailing dot or a dot in a folder's name gives no
// extension. Everything outside the table falls back to application/octet-stream, including common
// kinds such as webp, html and json, so a new table entry may need its row changed here. Tests are
// named by index because paths hold characters that googletest names can't.
INSTANTIATE_TEST_SUITE_P(
    Table, MimeForExtension,
    ::testing::Values(MimeCase {"/cases/Scan.PDF", "application/pdf"}, MimeCase {"photo.JPEG", "image/jpeg"},
                      MimeCase {"a.jpg", "image/jpeg"}, MimeCase {"a.heic", "image/heic"},
                      MimeCase {"call.m4a", "audio/mp4"}, MimeCase {"mail.eml", "message/rfc822"},
                      MimeCase {"memo.txt.msg", "application/vnd.ms-outlook"},
                      MimeCase {"brief.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
                      MimeCase {"deck.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
                      MimeCase {"/x/ledger.XLSX", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
                      MimeCase {"archive.tar.gz", "application/octet-stream"},
                      MimeCase {".txt", "application/octet-stream"}, MimeCase {"README", "application/octet-stream"},
                      MimeCase {"report.", "application/octet-stream"}, MimeCase {"..", "application/octet-stream"},
                      MimeCase {"image.webp", "application/octet-stream"},
                      MimeCase {"page.html", "application/octet-stream"},
                      MimeCase {"data.json", "application/octet-stream"},
                      MimeCase {"/folder.pdf/notes", "application/octet-stream"},
                      MimeCase {"odd.p\xC3\xA4" "f", "application/octet-stream"},
                      MimeCase {"bad.\xFF\xFE", "application/octet-stream"}),
    [](auto const& info) { return "row" + std::to_string(info.index); });

}
}
