/*
 * Covers the upload of one file as multipart/form-data, first the pieces (boundary, cleaned names,
 * body layout, limited file read) and then post_multipart as a whole. The fixture runs the upload
 * against a scripted client that records its requests, with real files in a temporary folder that
 * the asset scope allows. Its tests follow an upload in order: refusals before anything is sent,
 * the request itself, and how the reply becomes JSON or an error.
 */
#include "transfer/multipart.hpp"

#include "transfer_support.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>

namespace qj {
namespace {

using nlohmann::json;
using testing::FakeApplication;
using testing::reply;
using testing::ScriptedClient;
using testing::TransferFolder;

TEST(MultipartBoundary, IsFreshFortyFiveCharactersEveryTime)
{
    testing::FakeRandom random;
    auto first = multipart_boundary(random);
    auto second = multipart_boundary(random);
    EXPECT_NE(first, second);
    // The shape is 13 fixed characters and 32 hex digits, two for each of 16 random bytes, which
    // makes 45.
    std::regex shape("----QuorvaJyx[0-9a-f]{32}");
    EXPECT_TRUE(std::regex_match(first, shape)) << first;
    EXPECT_TRUE(std::regex_match(second, shape)) << second;
    // The fake's first byte is 1: its leading zero is written.
    EXPECT_TRUE(first.starts_with("----QuorvaJyx0102")) << first;
}

TEST(MultipartNames, FileNameCannotBreakItsHeaderLine)
{
    // A quote would end the quoted filename value and a line break would start a new header line,
    // so each such character becomes an underscore: "\r\n" turns into two. Valid UTF-8 stays,
    // invalid bytes become the replacement character, and a path without a last component is
    // called "file".
    EXPECT_EQ(multipart_file_name("/x/Complaint \"final\".pdf"), "Complaint _final_.pdf");
    EXPECT_EQ(multipart_file_name("/x/a\r\nContent-Type: evil.pdf"), "a__Content-Type: evil.pdf");
    EXPECT_EQ(multipart_file_name("/x/Kl\xC3\xA4ger.pdf"), "Kl\xC3\xA4ger.pdf");
    EXPECT_EQ(multipart_file_name("/x/bad\xFF.pdf"), "bad\xEF\xBF\xBD.pdf");
    EXPECT_EQ(multipart_file_name("/"), "file");
}

TEST(MultipartNames, FieldKeepsOnlyLettersDigitsDashAndUnderscore)
{
    // Other characters are dropped, not replaced, so "my field.v2" closes up to "myfieldv2" and
    // both bytes of an accented letter vanish. A name with nothing left comes back empty.
    EXPECT_EQ(multipart_field_name("file"), "file");
    EXPECT_EQ(multipart_field_name("my field.v2"), "myfieldv2");
    EXPECT_EQ(multipart_field_name("pl\xC3\xA9" "ading_1-a"), "plading_1-a");
    EXPECT_EQ(multipart_field_name("\" ;\r\n"), "");
}

TEST(MultipartBody, HoldsOnePartWithTheBytesUnchanged)
{
    // The explicit length of 12 keeps the zero byte and what follows it. The content even holds
    // the closing line for boundary "b": the body is not escaped or searched, so only an
    // unpredictable boundary keeps content and framing apart.
    std::string content = std::string("A\0B\r\n--b--\r\n", 12);
    EXPECT_EQ(multipart_body("b", "file", "a.pdf", "application/pdf", content),
              "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.pdf\"\r\n"
              "Content-Type: application/pdf\r\n\r\n" +
                  content + "\r\n--b--\r\n");
}

class MultipartPost : public ::testing::Test {
protected:
    // Only files under this folder pass the asset scope; a file in another TransferFolder is
    // refused as not chosen.
    void SetUp() override { application.asset_scope().allow_directory(folder.path()); }

    Result<json> post(std::string file, std::string path = "/api/v1/firms/f1/caption", std::string field = "file")
    {
        return testing::run_to_end(application.runtime(),
                                   post_multipart(application.runtime(), application.asset_scope(), client, timing,
                                                  application.random(), std::move(path), std::move(file),
                                                  std::move(field)));
    }

    FakeApplication application;
    TransferFolder folder;
    ScriptedClient client;
    TransferTiming timing;
};

TEST_F(MultipartPost, SendsTheFileAndAnswersTheReply)
{
    auto file = folder.file("Pleading \"v2\".PDF");
    testing::write_file(file, "%PDF-1.7 body");
    // The client's answer must be set before post, which returns only once the upload has run to
    // its end.
    client.answer = [](TransferRequest const&) { return testing::reply_json(200, {{"title", "Harrow v. Calder"}}); };

    // The field name "fi le" and the quotes in the file name are there to show that post_multipart
    // applies both cleanups itself, while the query string goes out untouched.
    auto result = post(file, "/api/v1/firms/f1/caption?mode=full", "fi le");

    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(*result, (json {{"title", "Harrow v. Calder"}}));
    auto requests = client.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto const& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v1/firms/f1/caption?mode=full");
    EXPECT_EQ(request.time_limit, std::chrono::milliseconds(std::chrono::seconds(180)));
    auto type = testing::header_value(request, "content-type");
    ASSERT_TRUE(type);
    ASSERT_TRUE(type->starts_with("multipart/form-data; boundary=----QuorvaJyx"));
    // The boundary is random, so it is read back from the header and used to rebuild the expected
    // body; equality proves that header and body share it.
    auto boundary = type->substr(std::string("multipart/form-data; boundary=").size());
    EXPECT_EQ(request.body, multipart_body(boundary, "file", "Pleading _v2_.PDF", "application/pdf", "%PDF-1.7 body"));
}

TEST_F(MultipartPost, RefusesBeforeReadingOrSending)
{
    auto sparse = folder.file("big.pdf");
    testing::write_file(sparse, "");
    // Growing an empty file by truncate gives it a size one byte past the limit without writing
    // that much data.
    ASSERT_EQ(::truncate(sparse.c_str(), multipart_size_limit + 1), 0);
    TransferFolder elsewhere;
    testing::write_file(elsewhere.file("x.pdf"), "x");
    struct Case {
        std::string path;
        std::string file;
        AppError error;
    };
    // The first row names a file that doesn't exist and still gets "bad_path", so the path is
    // checked before the file is touched. The folder itself is within the scope and fails only for
    // not being a file.
    for (auto const& [path, file, error] :
         {Case {"/api/v2/caption", folder.file("x.pdf"), app_error("bad_path", "Only Desktop API paths are allowed.")},
          Case {"/api/v1/caption", elsewhere.file("x.pdf"),
                app_error("not_chosen", "Choose that file or folder again: only what you pick or drop can be used.")},
          Case {"/api/v1/caption", folder.path().string(), app_error("file", "That isn't a file.")},
          Case {"/api/v1/caption", folder.file("missing.pdf"), app_error("file", "No such file or directory (os error 2)")},
          Case {"/api/v1/caption", sparse, app_error("too_large", "Files over 100 MB can't be read.")}}) {
        auto result = post(file, path);
        ASSERT_FALSE(result) << file;
        EXPECT_EQ(result.error(), error) << file;
    }
    // Each refusal has to come before the client is called.
    EXPECT_TRUE(client.requests().empty());
}

TEST(MultipartRead, TakesExactlyTheLimitAndNoMore)
{
    TransferFolder folder;
    auto file = folder.file("a.bin");
    testing::write_file(file, std::string(1000, 'a'));
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999.
    EXPECT_TRUE(read_whole_file(file, 1000));
    auto over = read_whole_file(file, 999);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().code, "too_large");
}

TEST_F(MultipartPost, UnreadableRepliesAreBadResponsesAndACutOneIsNetwork)
{
    auto file = folder.file("a.txt");
    testing::write_file(file, "text");
    struct Case {
        SendResult answer;
        AppError error;
    };
    // A reply that starts well and breaks off: status 200, half a JSON text and a failure of the
    // body. The failure must win over the parse error, which would otherwise report "bad_response"
    // for a lost connection.
    TransferReply broken;
    broken.status = 200;
    broken.body = "{\"ti";
    broken.body_failure = http::Failure {http::FailureKind::Body, "http://127.0.0.1:9/api/v1/caption"};
    // A successful status with an empty or non-JSON body is "bad_response". An unsuccessful one
    // takes code and message from the error in its body and adds the status, here 413. A failure
    // of the session passes through unchanged.
    for (auto const& [answer, error] :
         {Case {reply(200, ""), app_error("bad_response", "error decoding response body")},
          Case {reply(201, "<html>"), app_error("bad_response", "error decoding response body")},
          Case {broken, app_error("network",
                                  "Can't reach Quorva Jyx: request or response body error for url (http://127.0.0.1:9/api/v1/caption)")},
          Case {reply(413, R"({"error":{"code":"too_large","message":"Too big for us."}})"),
                app_error("too_large", "Too big for us.", 413)},
          Case {testing::signed_out(), app_error("signed_out", "Signed out.", 401)}}) {
        client.answer = [answer](TransferRequest const&) { return answer; };
        auto result = post(file, "/api/v1/caption");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), error);
    }
}

}
}
