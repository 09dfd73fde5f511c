#pragma once

// JSON from outside the program (the web service's replies and events, the
// page's messages, files on disk). Copying or writing out a value recurses
// once per level of nesting, so a value nested deep enough would overflow the
// stack of the thread that touches it: such input is refused where it is read.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qj {

// Far above any reply or message of the program's own (a dozen levels at most).
constexpr size_t max_json_depth = 512;

// Whether the arrays and objects of `text` nest no deeper than `limit`;
// brackets inside strings do not count. Reads the text once, without recursion.
bool json_nesting_within(std::string_view text, size_t limit = max_json_depth);

// One JSON value, or a discarded value when `text` is not one JSON value or
// nests deeper than max_json_depth.
nlohmann::json parse_outside_json(std::string_view text);

}

namespace qj {

// One JSON value from outside as the program answers it to a page: compact,
// with the members of every object in byte order of their keys (the last of
// a key given twice), written exactly as dump_json writes its value. The
// text is read once and rewritten in its own bytes as it is read, without
// building the value: text written so already is only read, and no second
// copy of a large reply is made. Nothing when `text` is not one JSON value or
// nests deeper than max_json_depth.
std::optional<std::string> canonical_json_text(std::string text);

// The same, written in the bytes of `text` themselves (the shared memory a
// large reply was received in): the length of the rewritten text at their
// front, or, for the rare text whose rewriting is longer than it came (a
// number written out longer) or that begins with a byte-order mark, the
// whole rewritten text apart.
struct CanonicalInPlace {
    size_t size = 0;
    std::optional<std::string> apart;
};
std::optional<CanonicalInPlace> canonical_json_in_place(std::span<char> text);

}
