/*
 * Checks how a page size and margins given as CSS text are turned into points, 72 to the inch.
 * Text that cannot be read gives no value, which leaves that choice to the paper, and one bad word
 * voids the whole size. Margins are read one by one, so an unreadable one does not affect the
 * rest.
 */
#include "platform/gtk/page_rule.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qj::gtk {
namespace {

// A length in inches is multiplied by 72, so 8.5in is 612; 816px at 96 to the inch is 612 too, and
// 210mm / 25.4 * 72 is 595.28. An orientation word swaps the sides if they lie the other way:
// "11in 8.5in portrait" gives 612 by 792. A single length makes a square.
TEST(PageRule, ReadsNamedPapersAndExplicitLengthsTurnedAsAsked)
{
    struct Case {
        std::string size;
        std::optional<double> width;
        std::optional<double> height;
        // True just for the word landscape alone; with a size, the turn is already in width and
        // height.
        bool landscape_only = false;
    };
    Case const cases[] = {
        {"letter landscape", 792, 612},
        {"letter portrait", 612, 792},
        {"landscape LETTER", 792, 612},
        {"letter", 612, 792},
        {"legal landscape", 1008, 612},
        {"A4", 595.28, 841.89},
        {"8.5in 11in", 612, 792},
        {"11in 8.5in", 792, 612},
        {"11in 8.5in portrait", 612, 792},
        {"210mm 297mm landscape", 841.89, 595.28},
        {"21cm 29.7cm", 595.28, 841.89},
        {"816px 1056px", 612, 792},
        {"6in", 432, 432},
        {"400pt 300pt", 400, 300},
        {"  letter   landscape ", 792, 612},
        // Everything else leaves the paper as it is.
        {"", std::nullopt, std::nullopt},
        {"auto", std::nullopt, std::nullopt},
        {"b5", std::nullopt, std::nullopt},
        {"letter a4", std::nullopt, std::nullopt},
        {"letter 8in", std::nullopt, std::nullopt},
        {"1in 2in 3in", std::nullopt, std::nullopt},
        {"0 11in", std::nullopt, std::nullopt},
        {"-8.5in 11in", std::nullopt, std::nullopt},
        {"50% 50%", std::nullopt, std::nullopt},
        {"10em 20em", std::nullopt, std::nullopt},
        {"landscape", std::nullopt, std::nullopt, true},
        {"portrait", std::nullopt, std::nullopt},
    };
    for (auto const& [size, width, height, landscape_only] : cases) {
        SCOPED_TRACE(size);
        auto rule = read_page_rule(size, {});
        ASSERT_EQ(rule.width.has_value(), width.has_value());
        ASSERT_EQ(rule.height.has_value(), height.has_value());
        if (width) {
            EXPECT_NEAR(*rule.width, *width, 0.01);
            EXPECT_NEAR(*rule.height, *height, 0.01);
        }
        EXPECT_EQ(rule.landscape, landscape_only);
    }
}

TEST(PageRule, ReadsEachMarginInPointsAndLeavesUnreadableOnesToThePaper)
{
    auto rule = read_page_rule("letter", {"0px", "0.5in", "12.7mm", "auto"});
    ASSERT_TRUE(rule.margins[0] && rule.margins[1] && rule.margins[2]);
    EXPECT_DOUBLE_EQ(*rule.margins[0], 0);
    EXPECT_DOUBLE_EQ(*rule.margins[1], 36);
    EXPECT_NEAR(*rule.margins[2], 36, 1e-9);
    EXPECT_FALSE(rule.margins[3]) << "auto";

    auto unset = read_page_rule("", {"", "10%", "-1in", "1in2"});
    for (auto const& margin : unset.margins)
        EXPECT_FALSE(margin);
    EXPECT_FALSE(unset.width) << "margins alone keep the paper";
}

TEST(PageRule, LengthsAreReadOnlyInTheirUnits)
{
    EXPECT_EQ(css_length_points("0"), 0.0);
    EXPECT_EQ(css_length_points("3pc"), 36.0);
    EXPECT_EQ(css_length_points("1IN"), 72.0);
    EXPECT_EQ(css_length_points(".5in"), 36.0);
    // Zero needs no unit, but "1" does. "1e999in" is too large for a double, and "nanin" begins
    // with what a number parser may take for NaN.
    for (char const* unreadable : {"", "in", "1", "1 in", "1in in", "+1in", "1e999in", "nanin", "1vw"})
        EXPECT_FALSE(css_length_points(unreadable)) << unreadable;
}

}
}
