/*
 * Checks two readers of JSON that comes from outside: parse_outside_json gives a decoded value,
 * and canonical_json_text gives the text rewritten in sorted key order. Decoding and then writing
 * with dump_json serves as the reference for the second, first on chosen texts, then on random
 * ones. Both must refuse the same input, including nesting beyond max_json_depth, and the rewriter
 * must also reuse the memory of the string it is given.
 */
#include "framework/json_input.hpp"
#include "framework/invocation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace qj {
namespace {

// A depth of 3 gives "[[[]]]". With braces the result is not JSON, because an object needs a key
// before an inner value.
std::string nested(size_t depth, char open = '[', char close = ']')
{
    return std::string(depth, open) + std::string(depth, close);
}

TEST(OutsideJson, ReadsNestingUpToTheLimitAndRefusesDeeper)
{
    struct Case {
        std::string text;
        bool read;
    };
    Case const cases[] = {
        {"{}", true},
        {nested(max_json_depth), true},
        {nested(max_json_depth + 1), false},
        {nested(100'000), false},
        {nested(200'000, '{', '}'), false},   // not JSON either way, and never walked recursively
        {"[\"" + std::string(100'000, '[') + "\"]", true},   // brackets in a string are text
        {"[\"\\\"" + std::string(1000, '[') + "\"]", true},  // an escaped quote does not end the string
        {"[1,", false},
    };
    for (auto const& [text, read] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        // Refused text comes back as a discarded value, not as an exception.
        auto value = parse_outside_json(text);
        EXPECT_EQ(!value.is_discarded(), read);
        // Writing a value out recurses once per level, so whatever depth is accepted must also be
        // writable.
        if (read) {
            EXPECT_FALSE(value.dump().empty()) << "copying and writing it out is safe";
        }
    }
}

// The answer a page gets must not depend on whether the reply was already in
// order: the rewritten text is byte for byte what decoding and writing the
// value would give.
TEST(CanonicalJson, WritesWhatTheDecodedValueWouldBeWritten)
{
    // Each element has its keys out of order, at the top and inside "meta", so sorting has work to
    // do throughout a text of several megabytes. One case below strips the outer brackets to put
    // the elements in an array "a" that must move ahead of a 200,000 character "big".
    std::string many = "[";
    for (int i = 0; i < 40'000; ++i)
        many += std::string(i ? "," : "") + R"({"title":"Exhibit )" + std::to_string(i) + R"( é€𝄞","id":)" +
                std::to_string(i) + R"(,"tags":["b","a"],"meta":{"z":null,"a":1.5e3}})";
    many += "]";
    std::string const cases[] = {
        R"({"b":1,"B":2,"a":{"z":0,"_":1},"\u00e9":3})",
        R"({"a":1,"b":2,"a":3})",                       // a key twice: the last holds
        " [ 1 , 2.50 , -0 , 1E2 , 18446744073709551615 , -9223372036854775808 ] \n",
        R"("\/\u00e9\ud834\udd1e\n\u0001")",
        R"({"items":[{"id":"e1","n":1}],"total":1,"a":[]})",
        R"({"x":{"y":{"b":[{},[]],"a":{}}}})",
        R"({"\u001f":1,"\"":2,"\\":3," ":4,"a\u0000":5,"a":6})",   // ordered as decoded, not as escaped
        R"({"b":[1e2],"a":[1E2,1e-7,0.5],"a":0})",        // numbers written longer than they came
        R"({"z":{"b":1,"a":2},"y":[{"d":4,"c":3}],"x":1,"x":2,"x":3})",
        "true", "null", "0.1", R"("")",
        "{\"big\":\"" + std::string(200'000, 'x') + "\",\"a\":[" + many.substr(1, many.size() - 2) + "]}",
        many,
    };
    for (auto const& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        auto written = canonical_json_text(text);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, dump_json(nlohmann::json::parse(text)));
    }
}

TEST(CanonicalJson, AnswersTextInOrderAsItIsAndRefusesWhatIsNotOneValue)
{
    std::string ordered = R"({"a":[1,2.5,"é\n"],"b":{"c":null,"d":true},"e":"x"})" + std::string();
    ordered.reserve(4096);
    // Taken before the move: a heap buffer that is handed on keeps its address, while a copy would
    // have another.
    auto const* bytes = ordered.data();
    auto kept = canonical_json_text(std::move(ordered));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->data(), bytes) << "not copied";
    // Put in order where it stands, too: no second copy of a large reply.
    std::string unordered = R"({"items":[{"title":"a","id":1},{"title":"b","id":2}],"total":2,"nextCursor":null})";
    // Sorting these keys only moves members about and leaves the length unchanged, so the result
    // fits the same buffer.
    auto const* unordered_bytes = unordered.data();
    auto ordered_now = canonical_json_text(std::move(unordered));
    ASSERT_TRUE(ordered_now);
    EXPECT_EQ(*ordered_now, R"({"items":[{"id":1,"title":"a"},{"id":2,"title":"b"}],"nextCursor":null,"total":2})");
    EXPECT_EQ(ordered_now->data(), unordered_bytes) << "not copied";
    // Nothing at all, blanks, a cut array, text after the value, a key without a value, a byte
    // that is not UTF-8, two values, and a cut literal.
    for (std::string text : {"", "  ", "[1,", "{\"a\":1}x", "{\"a\"}", "\"\xff\"", "[1] [2]", "nul"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(canonical_json_text(text), std::nullopt);
    }
    // The rewriter keeps the same depth limit as the decoder: the limit itself passes and one more
    // is refused.
    EXPECT_EQ(canonical_json_text(nested(max_json_depth + 1)), std::nullopt);
    EXPECT_EQ(canonical_json_text(nested(max_json_depth)), nested(max_json_depth));
}

// Random texts, valid and broken, read both ways: the answer is always what
// decoding with nlohmann and writing the value gives, or nothing when it
// refuses the text.
TEST(CanonicalJson, AgreesWithDecodingAndWritingOnRandomText)
{
    // The fixed seed lets the same build meet a failing text again on the next run.
    std::mt19937 random(42);
    auto pick = [&](std::initializer_list<char const*> choices) {
        return std::string(*(choices.begin() + random() % choices.size()));
    };
    auto space = [&] { return random() % 4 ? std::string() : pick({" ", "\n", "\t ", "\r\n"}); };
    // Builds one value and calls itself for the members, hence std::function. Past depth 3 the two
    // branches that nest are left out of the draw, so the text stays finite: at most four filled
    // containers around an empty one.
    std::function<std::string(int)> value = [&](int depth) -> std::string {
        switch (random() % (depth > 3 ? 5 : 7)) {
        case 0:
            // Includes numbers at the edges: 18446744073709551616 is one more than 64 bits hold,
            // and 1e400 is beyond a double.
            return pick({"0", "-0", "7", "-12", "1.5", "2.50", "1e2", "1E-3", "-0.0", "123456789012345678",
                         "1234567890123456789", "18446744073709551616", "1e400", "1e-400", "0.1", "5e+2"});
        case 1:
            return pick({"true", "false", "null"});
        case 2:
        case 3:
            // Mixes valid texts with broken ones: lone surrogates, both escaped and as bytes, a
            // cut UTF-8 sequence, and a raw tab, which JSON doesn't allow inside a string.
            return pick({"\"\"", "\"plain\"", "\"é€𝄞\"", "\"a\\\"b\"", "\"\\u00e9\\n\\t\\/\"", "\"\\ud834\\udd1e\"",
                         "\"\\u0000\\u001F\\u007f\"", "\"\x7f\"", "\"\\ud800\"", "\"\\udc00x\"", "\"\xc3\x28\"",
                         "\"\xed\xa0\x80\"", "\"tab\there\""});
        case 4:
            return pick({"[]", "{}"});
        case 5: {
            std::string text = "[" + space();
            for (int i = 0, n = random() % 4; i < n; ++i)
                text += (i ? "," + space() : "") + value(depth + 1) + space();
            return text + "]";
        }
        default: {
            std::string text = "{" + space();
            for (int i = 0, n = random() % 5; i < n; ++i)
                text += (i ? "," + space() : "") + pick({"\"a\"", "\"b\"", "\"B\"", "\"é\"", "\"a\\u0062\"", "\"\"", "\"ab\""}) +
                        space() + ":" + space() + value(depth + 1) + space();
            return text + "}";
        }
        }
    };
    for (int round = 0; round < 20'000; ++round) {
        std::string text = space() + value(0) + space();
        // Three draws in eight alter the text; the other five leave it as it was built.
        switch (random() % 8) {
        case 0:
            text = text.substr(0, random() % (text.size() + 1));   // cut anywhere
            break;
        case 1:
            if (!text.empty())
                text[random() % text.size()] = pick({",", "]", "}", "\"", "\\", "x", "\x01", "\xff"})[0];
            break;
        case 2:
            // nlohmann skips a leading UTF-8 byte order mark, so the rewriter has to agree on it.
            text = "\xEF\xBB\xBF" + text;
            break;
        default:
            break;
        }
        SCOPED_TRACE(text);
        auto decoded = parse_outside_json(text);
        auto written = canonical_json_text(text);
        // A cut or changed text may still be valid JSON, so the decoder's verdict, not the kind of
        // change, decides what is expected.
        if (decoded.is_discarded())
            ASSERT_EQ(written, std::nullopt);
        else
            ASSERT_EQ(written, dump_json(decoded));
    }
}

}
}
