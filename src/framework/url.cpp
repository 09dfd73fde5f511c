/*
 * Encodes byte by byte, so a UTF-8 character beyond ASCII becomes several %XX groups.
 */
#include "framework/url.hpp"

namespace qj {

std::string encode_query_value(std::string_view value)
{
    static char const hex[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned keeps both table indexes within 0 to 15: 0xE9 gives 14 and 9, hence %E9.
    for (unsigned char c : value) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
                    c == '.' || c == '_';
        if (keep) {
            encoded += static_cast<char>(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

}
