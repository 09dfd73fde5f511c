#include "framework/json_input.hpp"
#include "framework/invocation.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qj {
namespace {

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
        auto value = parse_outside_json(text);
        EXPECT_EQ(!value.is_discarded(), read);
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
    auto const* bytes = ordered.data();
    auto kept = canonical_json_text(std::move(ordered));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->data(), bytes) << "not copied";
    for (std::string text : {"", "  ", "[1,", "{\"a\":1}x", "{\"a\"}", "\"\xff\"", "[1] [2]", "nul"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(canonical_json_text(text), std::nullopt);
    }
    EXPECT_EQ(canonical_json_text(nested(max_json_depth + 1)), std::nullopt);
    EXPECT_EQ(canonical_json_text(nested(max_json_depth)), nested(max_json_depth));
}

}
}
