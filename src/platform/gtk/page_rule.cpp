/*
 * Turns the text of a page's @page size and margins into points. read_page_rule splits the size
 * into words and sorts them into one orientation, one paper name and a list of lengths, using
 * css_length_points for the lengths and for each margin. Only combinations that make sense
 * together set a size. Text that cannot be read leaves the matching fields empty instead of
 * failing.
 */
#include "platform/gtk/page_rule.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace qj::gtk {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes outside ASCII.
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Width and height in points with the paper upright. A4 comes from its millimetres: 72 * 210 /
// 25.4 is about 595.28.
struct Paper {
    char const* name;
    double width;
    double height;
};

constexpr Paper papers[] = {
    {"letter", 612, 792},
    {"legal", 612, 1008},
    {"a4", 72 * 210 / 25.4, 72 * 297 / 25.4},
};

}

std::optional<double> css_length_points(std::string_view text)
{
    struct Unit {
        std::string_view name;
        double points;
    };
    static constexpr Unit units[] = {
        {"in", 72}, {"cm", 72 / 2.54}, {"mm", 72 / 25.4}, {"px", 0.75}, {"pt", 1}, {"pc", 12},
    };
    auto length = lower(text);
    // Zero is the one length accepted without a unit.
    if (length == "0")
        return 0.0;
    for (auto const& unit : units) {
        // A bare unit such as "in" has no number before it and is skipped. No unit is the ending
        // of another, so their order does not matter.
        if (length.size() <= unit.name.size() || !length.ends_with(unit.name))
            continue;
        std::string_view number(length.data(), length.size() - unit.name.size());
        double value = 0;
        auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The number must fill all the text before the unit, so "1 2px" fails. from_chars also
        // accepts "inf" and "nan", which the finiteness test turns away. For "12.7mm" the result
        // is 12.7 * 72 / 25.4 = 36.
        if (failure != std::errc() || end != number.data() + number.size() || !std::isfinite(value) || value < 0)
            return std::nullopt;
        return value * unit.points;
    }
    return std::nullopt;
}

PageRule read_page_rule(std::string_view size, std::array<std::string, 4> const& margins)
{
    // Margins are read first and so survive each early return below. An empty or unreadable margin
    // stays unset.
    PageRule rule;
    for (size_t side = 0; side < 4; ++side)
        if (!margins[side].empty())
            rule.margins[side] = css_length_points(margins[side]);

    std::optional<bool> landscape;
    Paper const* named = nullptr;
    std::vector<double> lengths;
    auto words = lower(size);
    size_t at = 0;
    while (at < words.size()) {
        size_t start = words.find_first_not_of(" \t\n", at);
        if (start == std::string::npos)
            break;
        size_t end = std::min(words.find_first_of(" \t\n", start), words.size());
        std::string_view word(words.data() + start, end - start);
        at = end;
        auto paper = std::find_if(std::begin(papers), std::end(papers), [&](Paper const& p) { return word == p.name; });
        // A second orientation or paper name fails its test here, is then tried as a length and
        // ends the reading.
        if ((word == "landscape" || word == "portrait") && !landscape)
            landscape = word == "landscape";
        else if (paper != std::end(papers) && !named)
            named = paper;
        else if (auto points = css_length_points(word); points && *points > 0)
            lengths.push_back(*points);
        else
            return rule;   // "auto", another name, a length of nothing: the paper stays
    }
    if (named && lengths.empty()) {
        rule.width = named->width;
        rule.height = named->height;
    } else if (!named && lengths.size() == 1) {
        rule.width = rule.height = lengths[0];
    } else if (!named && lengths.size() == 2) {
        rule.width = lengths[0];
        rule.height = lengths[1];
    } else if (named || !lengths.empty()) {
        // A paper name mixed with lengths, or more than two lengths: no size is taken, and the
        // orientation is dropped too.
        return rule;
    }
    if (!rule.width) {
        rule.landscape = landscape.value_or(false);
        return rule;
    }
    // Orders the sides by the given orientation: "a4 landscape" gives about 842 by 595. Without an
    // orientation the lengths stay as written, so "11in 8.5in" remains 792 by 612.
    if (landscape) {
        // Copies: minmax answers references into the values being replaced.
        double narrow = std::min(*rule.width, *rule.height);
        double wide = std::max(*rule.width, *rule.height);
        rule.width = *landscape ? wide : narrow;
        rule.height = *landscape ? narrow : wide;
    }
    return rule;
}

}
