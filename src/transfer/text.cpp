#include "transfer/text.hpp"

#include <cstdint>
#include <optional>

namespace qj {

namespace {

struct Lead {
    size_t continuation_count;
    uint8_t second_lower;   // the second byte's range; every later byte is 80-BF
    uint8_t second_upper;
};

// What a first byte promises; nothing for a byte that can't start a character.
std::optional<Lead> lead_of(uint8_t byte)
{
    if (byte >= 0xC2 && byte <= 0xDF)
        return Lead {1, 0x80, 0xBF};
    if (byte == 0xE0)
        return Lead {2, 0xA0, 0xBF};
    if (byte == 0xED)
        return Lead {2, 0x80, 0x9F};   // no surrogates
    if (byte >= 0xE1 && byte <= 0xEF)
        return Lead {2, 0x80, 0xBF};
    if (byte == 0xF0)
        return Lead {3, 0x90, 0xBF};
    if (byte == 0xF4)
        return Lead {3, 0x80, 0x8F};   // nothing above U+10FFFF
    if (byte >= 0xF1 && byte <= 0xF3)
        return Lead {3, 0x80, 0xBF};
    return std::nullopt;
}

// How many bytes from `index` on fit the character begun there, at most all it needs.
size_t fitting_bytes(std::string_view bytes, size_t index, Lead const& lead)
{
    size_t count = 1;
    while (count <= lead.continuation_count && index + count < bytes.size()) {
        auto byte = static_cast<uint8_t>(bytes[index + count]);
        uint8_t lower = count == 1 ? lead.second_lower : 0x80;
        uint8_t upper = count == 1 ? lead.second_upper : 0xBF;
        if (byte < lower || byte > upper)
            break;
        ++count;
    }
    return count;
}

}

size_t incomplete_utf8_tail(std::string_view bytes)
{
    // The last byte that isn't a continuation decides: it must promise more
    // bytes than follow it, and those that follow must fit.
    size_t checked = 0;
    for (size_t index = bytes.size(); index > 0 && checked < 4; ++checked) {
        --index;
        auto byte = static_cast<uint8_t>(bytes[index]);
        if ((byte & 0xC0) == 0x80)
            continue;
        auto lead = lead_of(byte);
        size_t following = bytes.size() - index;
        if (!lead || following > lead->continuation_count)
            return 0;
        return fitting_bytes(bytes, index, *lead) == following ? following : 0;
    }
    return 0;
}

}
