#include "drive/utf8.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Runs of ASCII are passed sixteen bytes at a time, and the common
// characters of two and three bytes are checked inline: this is what every
// file the page reads and every text extracted goes through.
size_t valid_utf8_prefix(std::string_view bytes)
{
    auto const* text = reinterpret_cast<unsigned char const*>(bytes.data());
    size_t const size = bytes.size();
    size_t index = 0;
    while (index < size) {
#if defined(__SSE2__)
        while (index + 16 <= size) {
            int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(text + index)));
            if (high != 0) {
                index += static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
                break;
            }
            index += 16;
        }
#endif
        while (index < size && text[index] < 0x80)
            ++index;
        if (index >= size)
            break;
        unsigned lead = text[index];
        auto follows = [&](size_t offset) { return (text[index + offset] & 0xC0) == 0x80; };
        if (lead >= 0xC2 && lead <= 0xDF && index + 1 < size && follows(1)) {
            index += 2;
            continue;
        }
        if (lead >= 0xE0 && lead <= 0xEF && index + 2 < size) {
            unsigned second = text[index + 1];
            unsigned lower = lead == 0xE0 ? 0xA0 : 0x80, upper = lead == 0xED ? 0x9F : 0xBF;
            if (second >= lower && second <= upper && follows(2)) {
                index += 3;
                continue;
            }
            return index;
        }
        size_t consumed = 0;
        if (character_length(bytes, index, consumed) == 0)
            return index;
        index += consumed;
    }
    return size;
}

bool is_valid_utf8(std::string_view bytes) { return valid_utf8_prefix(bytes) == bytes.size(); }

std::string to_valid_utf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (;;) {
        // Whole runs of valid text at once: most text has no bad byte at all.
        size_t valid = valid_utf8_prefix(bytes);
        text.append(bytes.substr(0, valid));
        if (valid == bytes.size())
            return text;
        size_t consumed = 0;
        character_length(bytes, valid, consumed);
        text += replacement;
        bytes.remove_prefix(valid + consumed);
    }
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
