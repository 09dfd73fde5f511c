#include "framework/json_input.hpp"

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

}
}
