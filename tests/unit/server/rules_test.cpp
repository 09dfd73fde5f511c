#include "server/authorized.hpp"
#include "server/commands_impl.hpp"
#include "server/session.hpp"
#include "server/sign_in.hpp"
#include "support.hpp"

namespace qj::testing {
namespace {

TEST(ApiPathRule, KeepsRequestsInsideTheApi)
{
    struct Case {
        char const* path;
        bool allowed;
    } const cases[] = {
        {"/api/v1/", true},
        {"/api/v1/matters/m1/evidence?limit=200&cursor=a%2Fb", true},
        {"/api/v1/a..b/.hidden/x.", true},
        {"/api/v1/x?next=../y", true},   // the query is passed on as it is
        {"/api/v1", false},
        {"/API/v1/me", false},
        {"/api/V1/me", false},
        {"/api/v2/me", false},
        {"api/v1/me", false},
        {"/api/v1/../admin", false},
        {"/api/v1/matters/..", false},
        {"/api/v1/./me", false},
        {"/api/v1/%2e%2e/admin", false},
        {"/api/v1/%2E./admin", false},
        {"/api/v1/.%2e?x=1", false},
        {"/api/v1/%2e/me", false},
        {"/api/v1/..%2fadmin", false},
        {"/api/v1/a\\..\\b", false},
        {"/api/v1/a%5cb", false},
        {"/api/v1/a%00b", false},
        {"/api/v1/a\nb", false},
        {"/api/v1/a\tb", false},
        {"/api/v1/a?b=\r\n", false},
    };
    for (auto const& c : cases) {
        auto result = api_path_rule(c.path);
        EXPECT_EQ(result.has_value(), c.allowed) << c.path;
        if (!result) {
            EXPECT_EQ(result.error(), app_error("bad_path", "Only Desktop API paths are allowed.")) << c.path;
        }
    }
}

TEST(HttpMethodToken, UpperCasesAndAcceptsTokensOnly)
{
    struct Case {
        char const* given;
        std::optional<std::string> sent;
    } const cases[] = {
        {"get", "GET"},
        {"Patch", "PATCH"},
        {"DELETE", "DELETE"},
        {"m-search", "M-SEARCH"},
        {"x!#$%&'*+-.^_`|~9", "X!#$%&'*+-.^_`|~9"},
        {"po\xC5\xBFt", "POST"},   // long s upper-cases to S
        {"\xEF\xAC\x81nd", "FIND"},   // the fi ligature upper-cases to FI
        {"", std::nullopt},
        {"GET /x", std::nullopt},
        {"GET\n", std::nullopt},
        {"G\xC3\x89T", std::nullopt},
        {"a/b", std::nullopt},
        {"(get)", std::nullopt},
    };
    for (auto const& c : cases)
        EXPECT_EQ(http_method_token(c.given), c.sent) << c.given;
}

TEST(ServerError, MapsUnsuccessfulReplies)
{
    auto reply = [](uint16_t status, std::string body) {
        http::Response response;
        response.status = status;
        response.body = std::move(body);
        return response;
    };
    EXPECT_EQ(server_error(reply(500, "<html>down</html>")), app_error("http", "The server answered 500.", 500));
    EXPECT_EQ(server_error(reply(404, R"({"error":{"code":7,"message":"Gone"}})")),
              app_error("http", "Gone", 404));
    EXPECT_EQ(server_error(reply(404, R"({"error":{"code":"not_found","message":{"x":1}}})")),
              app_error("not_found", "The server answered 404.", 404));
    EXPECT_EQ(server_error(reply(400, R"({"error":"bad"})")), app_error("http", "The server answered 400.", 400));
    EXPECT_EQ(server_error(reply(502, "")), app_error("http", "The server answered 502.", 502));

    auto duplicate = server_error(
        reply(409, R"({"error":{"code":"duplicate","message":"Already there."},"duplicateOf":{"id":"e1","code":"E-1"}})"));
    EXPECT_EQ(duplicate.status, 409);
    EXPECT_EQ(duplicate.message, "Already there.");
    EXPECT_EQ(duplicate.duplicate_of, (nlohmann::json {{"id", "e1"}, {"code", "E-1"}}));
    EXPECT_EQ(server_error(reply(409, R"({"error":{"code":"duplicate","message":"Hidden."}})")).duplicate_of,
              nlohmann::json(nullptr));
    EXPECT_FALSE(
        server_error(reply(422, R"({"error":{"code":"stale","message":"m"},"duplicateOf":{"id":"e1"}})")).duplicate_of);

    http::Response broken = reply(500, R"({"error":{"code":"internal","message":"Oops"}})");
    broken.body_failure = http::Failure {http::FailureKind::Body, "http://x"};
    EXPECT_EQ(server_error(broken), app_error("http", "The server answered 500.", 500))
        << "a body that broke off counts as no body";
}

TEST(NetworkError, NamesTheCauseAndTheAddress)
{
    EXPECT_EQ(network_error(http::Failure {http::FailureKind::Send, "https://example.com/api/v1/me"}),
              app_error("network", "Can't reach Quorva Jyx: error sending request for url (https://example.com/api/v1/me)"));
    EXPECT_EQ(network_error(http::Failure {http::FailureKind::Builder, ""}),
              app_error("network", "Can't reach Quorva Jyx: builder error"));
}

TEST(BodyFailureError, ACutBodyIsNetworkAndAnOverlongOneABadResponse)
{
    http::Failure cut {http::FailureKind::Body, "https://example.com/api/v1/me"};
    EXPECT_EQ(body_failure_error(cut),
              app_error("network", "Can't reach Quorva Jyx: request or response body error for url (https://example.com/api/v1/me)"));
    cut.over_limit = true;
    EXPECT_EQ(body_failure_error(cut), app_error("bad_response", "The server's reply is too large to read."));
}

TEST(TokenResponse, DecodesTheThreeKeysStrictly)
{
    auto tokens = decode_token_response(
        " {\"tokenType\":\"Bearer\",\"accessToken\":\"a\",\"expiresIn\":31,\"refreshToken\":\"r\",\"extra\":[1]}\n");
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->access_token, "a");
    EXPECT_EQ(tokens->expires_in, 31u);
    EXPECT_EQ(tokens->refresh_token, "r");
    EXPECT_EQ(decode_token_response(R"({"accessToken":"a","expiresIn":18446744073709551615,"refreshToken":"r"})")
                  ->expires_in,
              18446744073709551615ull);

    char const* refused[] = {
        R"({"accessToken":"a","expiresIn":"10","refreshToken":"r"})",
        R"({"accessToken":"a","expiresIn":-1,"refreshToken":"r"})",
        R"({"accessToken":"a","expiresIn":1.5,"refreshToken":"r"})",
        R"({"accessToken":"a","expiresIn":10})",
        R"({"accessToken":1,"expiresIn":10,"refreshToken":"r"})",
        R"({"accessToken":"a","accessToken":"b","expiresIn":10,"refreshToken":"r"})",
        R"({"accessToken":"a","expiresIn":10,"refreshToken":"r"} x)",
        R"([{"accessToken":"a","expiresIn":10,"refreshToken":"r"}])",
        "",
    };
    for (auto text : refused)
        EXPECT_FALSE(decode_token_response(text)) << text;
    // A repeated key deeper down is the service's business.
    EXPECT_TRUE(decode_token_response(R"({"accessToken":"a","expiresIn":1,"refreshToken":"r","x":{"k":1,"k":2}})"));
}

TEST(RandomToken, IsUrlSafeBase64WithoutPadding)
{
    FakeRandom random;
    EXPECT_EQ(random_token(random, 12).size(), 16u);
    EXPECT_EQ(random_token(random, 16).size(), 22u);
    auto verifier = random_token(random, 64);
    EXPECT_EQ(verifier.size(), 86u);
    EXPECT_EQ(verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(base64url("\xfb\xff"), "-_8");
    EXPECT_EQ(base64url("f"), "Zg");
    EXPECT_EQ(base64url("foobar"), "Zm9vYmFy");
    // Worked out independently (SHA-256 and URL-safe Base64 of another tool).
    EXPECT_EQ(code_challenge("dBjftJeZ4CVP-mJ92K27uhbUJU1p1r_wW1gFWFOEjXk"), "ngF5GsXcbwljx6u133FFr3Xht9xooA_DuaX_3QwODtc");
    EXPECT_EQ(code_challenge(verifier).size(), 43u);
}

TEST(LoopbackAnswers, AreExactlyTheBytesTheBrowserGets)
{
    EXPECT_EQ(signed_in_page().size(), 370u);
    EXPECT_EQ(callback_answer().size(), 469u);
    EXPECT_TRUE(callback_answer().starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                              "Content-Length: 370\r\nConnection: close\r\n\r\n<!doctype html>"));
    EXPECT_EQ(not_found_answer(), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

TEST(CallbackQuery, ReadsTheFirstMatchingPairDecoded)
{
    EXPECT_EQ(query_value("code=C&state=S", "state"), "S");
    EXPECT_EQ(query_value("&&state=a%2Bb+c&state=second", "state"), "a+b c");
    EXPECT_EQ(query_value("st%61te=x", "state"), "x");
    EXPECT_EQ(query_value("error", "error"), "");
    EXPECT_EQ(query_value("code=%FF", "code"), "\xEF\xBF\xBD");
    EXPECT_FALSE(query_value("codes=1", "code"));
    EXPECT_EQ(form_encode("http://127.0.0.1:51234/callback"), "http%3A%2F%2F127.0.0.1%3A51234%2Fcallback");
    EXPECT_EQ(form_encode("Office PC*-._~"), "Office+PC*-._%7E");
}

TEST(ContentTypeExtension, FollowsTheTable)
{
    struct Case {
        std::optional<std::string_view> header;
        std::string_view extension;
    } const cases[] = {
        {"image/jpeg; q=1", "jpg"}, {"  application/pdf  ", "pdf"}, {"image/png", "png"},
        {"audio/x-m4a", "m4a"},     {"video/quicktime", "mov"},      {"text/plain;charset=utf-8", "txt"},
        {"image/svg+xml", "bin"},   {"IMAGE/PNG", "bin"},            {std::nullopt, "bin"},
        {"image/png\xC3\xA9", "bin"}, {"\timage/gif\t", "gif"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(extension_for_content_type(c.header), c.extension) << (c.header ? *c.header : "(none)");
}

TEST(CredentialEntry, EnforcesTheLimitsBeforeTheStoreIsCalled)
{
    ScriptedApplication app;
    std::string long_origin = "https://" + std::string(514 - 8, 'a');
    ASSERT_EQ(long_origin.size(), 514u);
    auto read = credential_get(app, long_origin);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), app_error("keychain", "Attribute 'user' is longer than platform limit of 513 chars"));
    EXPECT_FALSE(credential_set(app, long_origin, "t"));
    EXPECT_TRUE(credential_delete(app, long_origin));   // silent
    EXPECT_EQ(app.credentials->reads() + app.credentials->writes() + app.credentials->removals(), 0);

    std::string origin = "https://a.example";
    // 1,280 UTF-16 code units: 1,278 of the plane's letters and one pair beyond it.
    std::string fits = std::string(1278, 'x') + "\xF0\x9F\x98\x80";
    ASSERT_TRUE(credential_set(app, origin, fits));
    EXPECT_EQ(*credential_get(app, origin).value(), fits);
    auto longer = credential_set(app, origin, fits + "y");
    ASSERT_FALSE(longer);
    EXPECT_EQ(longer.error().message,
              "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
    EXPECT_EQ(*credential_get(app, origin).value(), fits) << "nothing written";

    ASSERT_TRUE(credential_set(app, "https://b.example", "other"));
    EXPECT_TRUE(credential_delete(app, origin));
    EXPECT_FALSE(credential_get(app, origin).value());
    EXPECT_EQ(*credential_get(app, "https://b.example").value(), "other");
    EXPECT_TRUE(credential_delete(app, origin));   // absent: silent
}

}
}
