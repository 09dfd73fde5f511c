#include "server/sign_in.hpp"
#include "support.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qj::testing {
namespace {

// Addresses a user might type, and hostile ones. The expected answers come
// from Node's URL (the WHATWG parser) at test time.
std::vector<std::string> const addresses = {
    " HTTPS://LocalHost:443/app/?a=1#top ",
    "http://localhost:8080/",
    "http://127.1:8080",
    "http://127.0.0.1",
    "http://[::1]:8080",
    "http://localhost.:8080",
    "ftp://localhost",
    "localhost:8080",
    "127.0.0.1:8080",
    "",
    "   ",
    "https://example.com",
    "https://example.com:443",
    "https://Example.COM:8443/path",
    "https://user:secret@example.com/x",
    "https://example.com:",
    "https://example.com:65535",
    "https://example.com:65536",
    "https://example.com:80",
    "https://example.com:0080",
    "https:example.com",
    "https:///example.com",
    "https:\\\\example.com\\x",
    "https://",
    "https://@",
    "https://:443",
    "https://exa mple.com",
    "https://exa%20mple.com",
    "https://ex%61mple.com",
    "https://example.com%2f.evil",
    "https://exa<mple.com",
    "https://[::1]",
    "https://[0:0:0:0:0:0:0:1]:8443",
    "https://[::ffff:192.168.0.1]",
    "https://[::1",
    "https://[zz::1]",
    "https://0x7f.1",
    "https://0177.0.0.1",
    "https://1.2.3.4.5",
    "https://256.0.0.1",
    "https://4294967295",
    "https://4294967296",
    "https://example.123",
    "https://BÜCHER.example",
    "https://xn--bcher-kva.example",
    "https://faß.example",
    "https://\xE2\x80\x8B\x65xample.com",
    "https://example.com\t/x",
    "https://exam\nple.com",
    "\thttps://example.com\n",
    "http://example.com",
    "http://127.0.0.2",
    "http://LOCALHOST",
    "http://localhost:80",
    "http://0x7f.0.0.1:3000",
    "http://2130706433",
    "ws://localhost",
    "wss://example.com",
    "file:///etc/passwd",
    "javascript:alert(1)",
    "mailto:someone@example.com",
    "foo://host:99999",
    "foo://ho st",
    "foo://[::1",
    "1http://example.com",
    "ht^tp://example.com",
    "https://example.com/../x",
    "https://example.com?x#y",
};

struct NodeAnswer {
    std::string origin;   // empty when refused
    std::string message;
};

std::vector<NodeAnswer> node_answers()
{
    auto folder = std::filesystem::temp_directory_path();
    auto input = folder / ("qj-normalize-in-" + std::to_string(getpid()) + ".json");
    auto output = folder / ("qj-normalize-out-" + std::to_string(getpid()) + ".json");
    std::ofstream(input) << nlohmann::json(addresses).dump();
    // The same steps, with Node's URL parser in place of ours. JavaScript's
    // trim() is the White_Space trim (plus U+FEFF, which the table avoids).
    std::string script = R"(
const fs = require("fs");
const rows = JSON.parse(fs.readFileSync(process.argv[2], "utf8")).map((address) => {
  let url;
  try { url = new URL(address.trim()); } catch { return { message: "That server address isn't valid." }; }
  const local = url.hostname === "localhost" || url.hostname === "127.0.0.1";
  if (url.protocol === "https:" || (url.protocol === "http:" && local)) return { origin: url.origin };
  return { message: "The server must use https." };
});
fs.writeFileSync(process.argv[3], JSON.stringify(rows));
)";
    auto script_file = folder / ("qj-normalize-" + std::to_string(getpid()) + ".cjs");
    std::ofstream(script_file) << script;
    std::string command = "node '" + script_file.string() + "' '" + input.string() + "' '" + output.string() + "'";
    int status = std::system(command.c_str());
    std::vector<NodeAnswer> rows;
    if (status == 0) {
        std::ifstream in(output);
        auto parsed = nlohmann::json::parse(in, nullptr, false);
        for (auto const& row : parsed)
            rows.push_back({row.value("origin", ""), row.value("message", "")});
    }
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    std::filesystem::remove(script_file);
    return rows;
}

TEST(NormalizeServer, AgreesWithTheWhatwgParserOfNode)
{
    if (std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs node as the oracle";
    auto expected = node_answers();
    ASSERT_EQ(expected.size(), addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
        auto answer = normalize_server(addresses[i]);
        if (expected[i].origin.empty()) {
            ASSERT_FALSE(answer) << "\"" << addresses[i] << "\" gave " << answer.value();
            EXPECT_EQ(answer.error(), app_error("bad_server", expected[i].message)) << "\"" << addresses[i] << "\"";
        } else {
            ASSERT_TRUE(answer) << "\"" << addresses[i] << "\": " << answer.error().message;
            EXPECT_EQ(*answer, expected[i].origin) << "\"" << addresses[i] << "\"";
        }
    }
}

TEST(NormalizeServer, TrimsUnicodeWhiteSpace)
{
    EXPECT_EQ(normalize_server("\xE3\x80\x80https://example.com\xC2\xA0").value(), "https://example.com");
    EXPECT_EQ(normalize_server("\xE2\x80\xA8").error().message, "That server address isn't valid.");
}

}
}
