/*
 * Sends texts through Brotli and back: a helper compresses them, EmbeddedAssets takes each stream
 * under a path, and lookup gives the decoded text, or nothing for an unknown path or a stream that
 * doesn't decode exactly. The last test reads the table built into the program instead, and checks
 * its page together with the script hashes kept for it.
 */
#include "framework/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace qj {
namespace {

std::vector<uint8_t> compress(std::string const& text)
{
    // The size goes in as the room available, here the encoder's upper bound, and comes back as
    // the bytes written. Without the resize below, the stream would carry unused bytes at its end.
    size_t size = BrotliEncoderMaxCompressedSize(text.size());
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<uint8_t const*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

TEST(EmbeddedAssets, DecodesEveryRequestAndKnowsNothingElse)
{
    std::string page = "<!doctype html><div id=\"root\"></div>";
    std::string bundle(300000, 'x');   // larger than one decoding buffer
    auto page_stream = compress(page);
    auto bundle_stream = compress(bundle);
    // The compressed vectors are declared before the table and so outlive it; the lookups don't
    // depend on whether add copies the bytes.
    EmbeddedAssets assets;
    assets.add("/index.html", page_stream);
    assets.add("/assets/index-a.js", bundle_stream);

    EXPECT_EQ(assets.lookup("/index.html"), page);
    // Asked a second time on purpose: a lookup must not use up the stream.
    EXPECT_EQ(assets.lookup("/index.html"), page);
    EXPECT_EQ(assets.lookup("/assets/index-a.js"), bundle);
    // Paths are matched as exact text, so a capital letter is enough to miss.
    EXPECT_EQ(assets.lookup("/Index.html"), std::nullopt);
    EXPECT_EQ(assets.lookup("/../etc/passwd"), std::nullopt);
    EXPECT_EQ(assets.lookup(""), std::nullopt);
}

TEST(EmbeddedAssets, CorruptOrTruncatedStreamsAreNotFound)
{
    auto stream = compress(std::string(5000, 'y'));
    auto truncated = std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<long>(stream.size() / 2));
    auto garbage = std::vector<uint8_t> {0xff, 0xfe, 0x00, 0x13, 0x37};
    // A whole valid stream with one byte after it. Decoding reaches its end with input left over,
    // and that counts as corrupt too.
    auto trailing = stream;
    trailing.push_back(0);
    EmbeddedAssets assets;
    assets.add("/truncated", truncated);
    assets.add("/garbage", garbage);
    assets.add("/trailing", trailing);
    EXPECT_EQ(assets.lookup("/truncated"), std::nullopt);
    EXPECT_EQ(assets.lookup("/garbage"), std::nullopt);
    EXPECT_EQ(assets.lookup("/trailing"), std::nullopt);
}

TEST(EmbeddedAssets, TheProgramTableHoldsThePageAndItsScriptHashes)
{
    auto const& table = embedded_assets();
    auto page = table.lookup("/index.html");
    ASSERT_TRUE(page.has_value());
    EXPECT_NE(page->find("<div id=\"root\"></div>"), std::string::npos);
    EXPECT_EQ(page->find("<script>"), std::string::npos) << "no inline script";
    auto const& hashes = table.script_hashes("/index.html");
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(hashes.empty());
    for (auto const& hash : hashes) {
        // Opening quote and "sha256-" make 8 characters, the base64 of a 32-byte digest 44, and
        // the closing quote 1: 53 in all.
        EXPECT_EQ(hash.size(), 53u);
        EXPECT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("'"));
    }
    EXPECT_TRUE(table.script_hashes("/assets/x.js").empty());
}

}
}
