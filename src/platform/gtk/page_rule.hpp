#pragma once

// What a page's @page rule asks of the paper, read from the texts its CSSOM
// gives (no GTK here, so it is tested without a display).

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qj::gtk {

struct PageRule {
    // The page as it lies, in points: both or neither. Only letter, legal and
    // A4 and explicit lengths are read; "auto" and anything else leave the
    // paper as it is.
    std::optional<double> width;
    std::optional<double> height;
    bool landscape = false;                        // an orientation given without a size
    std::array<std::optional<double>, 4> margins;  // top, right, bottom, left
};

// "0.5in", "12.7mm", "1cm", "48px", "36pt", "3pc" or "0" in points; nothing for
// other units, percentages, negative or unreadable lengths.
std::optional<double> css_length_points(std::string_view text);

// The rule from its `size` and four `margin-*` values as the CSSOM gives them.
PageRule read_page_rule(std::string_view size, std::array<std::string, 4> const& margins);

}
