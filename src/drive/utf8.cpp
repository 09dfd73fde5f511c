#include "drive/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace qj {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed character at `index`, or 0 when the bytes there
// are not one; `consumed` is how far the longest possible start reaches.
size_t character_length(std::string_view bytes, size_t index, size_t& consumed)
{
    auto lead = static_cast<uint8_t>(bytes[index]);
    consumed = 1;
    if (lead < 0x80)
        return 1;
    size_t needed = 0;
    uint8_t lower = 0x80;
    uint8_t upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0)
            lower = 0xA0;
        if (lead == 0xED)
            upper = 0x9F;   // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0)
            lower = 0x90;
        if (lead == 0xF4)
            upper = 0x8F;   // nothing above U+10FFFF
    } else {
        return 0;
    }
    size_t next = index + 1;
    for (size_t count = 0; count < needed; ++count, ++next) {
        if (next >= bytes.size())
            break;
        auto byte = static_cast<uint8_t>(bytes[next]);
        if (byte < lower || byte > upper)
            break;
        lower = 0x80;
        upper = 0xBF;
    }
    consumed = next - index;
    return consumed == needed + 1 ? consumed : 0;
}

}

bool is_valid_utf8(std::string_view bytes)
{
    for (size_t index = 0; index < bytes.size();) {
        // Runs of ASCII, eight bytes at a time.
        uint64_t word = 0;
        if (index + 8 <= bytes.size() && (std::memcpy(&word, bytes.data() + index, 8), (word & 0x8080808080808080u) == 0)) {
            index += 8;
            continue;
        }
        size_t consumed = 0;
        if (character_length(bytes, index, consumed) == 0)
            return false;
        index += consumed;
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t index = 0; index < bytes.size();) {
        size_t consumed = 0;
        if (character_length(bytes, index, consumed) == 0)
            text += replacement;
        else
            text.append(bytes.substr(index, consumed));
        index += consumed;
    }
    return text;
}

std::string_view cut_utf8(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}
