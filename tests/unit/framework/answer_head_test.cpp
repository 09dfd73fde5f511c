#include "framework/answer_head.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace qj {
namespace {

TEST(AnswerHead, TakesThePlainMembersAtTheEndOfAnObject)
{
    struct Case {
        std::string json;
        std::optional<std::string> head;
    };
    std::string const rows = R"("items":[{"id":"e1","nextCursor":"inner","total":1},{"id":"e2"}])";
    Case const cases[] = {
        // A list page: the cursor and the count, not the rows nor what a row holds.
        {"{" + rows + R"(,"nextCursor":"c200","total":20037})", R"({"nextCursor":"c200","total":20037})"},
        {"{" + rows + R"(,"nextCursor":null,"total":2})", R"({"nextCursor":null,"total":2})"},
        // Every kind of plain value; an object of plain members only is given whole.
        {R"({"a":true,"b":false,"c":-1.5e+3,"d":"x"})", R"({"a":true,"b":false,"c":-1.5e+3,"d":"x"})"},
        // Quotes and backslashes inside texts: only an unescaped quote ends a text.
        {R"({"items":[],"k\"ey":"say \"hi\"","p":"C:\\","q":"\\\"\\"})", R"({"k\"ey":"say \"hi\"","p":"C:\\","q":"\\\"\\"})"},
        {R"({"items":[],"t":"a\"b:c\",\"d\":\"e"})", R"({"t":"a\"b:c\",\"d\":\"e"})"},
        // Spaces between tokens: each member as it stands.
        {"{ \"items\" : [ 1 ] , \"next\" : \"n\" }\n", R"({"next" : "n"})"},
        // The last member is not plain, or nothing is an object.
        {"{" + rows + "}", std::nullopt},
        {R"({"total":3,"items":[]})", std::nullopt},
        {R"({"a":{"nextCursor":"x","total":1}})", std::nullopt},
        {R"([{"nextCursor":"x"}])", std::nullopt},
        {R"("text")", std::nullopt},
        {"{}", std::nullopt},
        {"", std::nullopt},
        // Not JSON from the end: nothing rather than a guess.
        {R"({"items":[]"next":"n"})", std::nullopt},
        {R"({"items":[],"next""n"})", std::nullopt},
        {R"(next":"n"})", std::nullopt},
    };
    for (auto const& [json, head] : cases) {
        SCOPED_TRACE(json);
        auto found = answer_head(json);
        EXPECT_EQ(found, head);
        if (found) {
            // The head reads as the same members the whole answer holds.
            auto whole = nlohmann::json::parse(json);
            auto members = nlohmann::json::parse(*found);
            for (auto const& [key, value] : members.items())
                EXPECT_EQ(whole.at(key), value) << key;
        }
    }
}

TEST(AnswerHead, KeepsWithinItsLimitFromTheEnd)
{
    std::string const json = R"({"items":[],"long":")" + std::string(100, 'x') + R"(","next":"n","total":5})";
    EXPECT_EQ(answer_head(json, 40), R"({"next":"n","total":5})");
    EXPECT_EQ(answer_head(json, 5), std::nullopt) << "the last member alone is longer";
    EXPECT_EQ(answer_head(json), R"({"long":")" + std::string(100, 'x') + R"(","next":"n","total":5})");
}

}
}
