/*
 * Turns a range header and the size of a body into one range with both ends inclusive and below
 * the size, or nothing when the header is malformed, lists several ranges or starts past the end.
 */
#include "framework/byte_range.hpp"

#include <charconv>

namespace qj {

namespace {

std::optional<uint64_t> parse_number(std::string_view text)
{
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that is no digit, so "12x" is caught by the end check
    // and an overflowing number by the error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}

std::optional<ByteRange> parse_byte_range(std::string_view header, uint64_t size)
{
    if (!header.starts_with("bytes=") || size == 0)
        return std::nullopt;
    header.remove_prefix(6);
    if (header.find(',') != std::string_view::npos)
        return std::nullopt;
    auto dash = header.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    auto first_text = header.substr(0, dash);
    auto last_text = header.substr(dash + 1);
    if (first_text.empty()) {
        auto suffix = parse_number(last_text);
        if (!suffix || *suffix == 0)
            return std::nullopt;
        // With size 200, "bytes=-500" gives 0 to 199.
        uint64_t length = *suffix > size ? size : *suffix;
        return ByteRange {size - length, size - 1};
    }
    auto first = parse_number(first_text);
    if (!first || *first >= size)
        return std::nullopt;
    uint64_t last = size - 1;
    if (!last_text.empty()) {
        auto parsed = parse_number(last_text);
        if (!parsed || *parsed < *first)
            return std::nullopt;
        // With size 1000, "bytes=900-2000" gives 900 to 999.
        last = *parsed < size ? *parsed : size - 1;
    }
    return ByteRange {*first, last};
}

}
