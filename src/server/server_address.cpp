// The part of the WHATWG URL parser that decides a server address: whether
// the text parses as an absolute URL at all, and for http and https the
// origin (scheme, host, port). Paths, queries and fragments are skipped: they
// never make a parse fail and never reach the origin.

#include "server/sign_in.hpp"

#include <arpa/inet.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qj {

namespace {

// Reports text that doesn't parse as a URL. For addresses with an authority, normalize_server
// checks host and port before it looks at the scheme, so a malformed address gets this error even
// if its scheme would be refused too.
AppError invalid_address()
{
    return app_error("bad_server", "That server address isn't valid.");
}

// Reports an address that was recognised as a URL but is not an acceptable server: another scheme,
// or plain http to a host that isn't local.
AppError needs_https()
{
    return app_error("bad_server", "The server must use https.");
}

// Decodes one UTF-8 sequence at `at`; nothing for an invalid one.
std::optional<char32_t> decode_at(std::string_view text, size_t at, size_t& length)
{
    // `at` must lie inside the text, since this byte is read before any bounds check. `length` is
    // written on success only, so callers give it a starting value.
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        length = 1;
        return byte;
    }
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
    // A continuation byte in lead position gives -1, and a sequence cut off by the end of the text
    // is refused before its missing bytes are read.
    if (extra < 0 || at + static_cast<size_t>(extra) >= text.size())
        return std::nullopt;
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes. For E2 82 AC that is 2, then 0x82, then 0x20AC.
    char32_t code = byte & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by the number of continuation bytes: the smallest code point that needs that many.
    // C0 AF decodes to 0x2F, below 0x80, and is refused as a longer spelling of "/".
    static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;   // overlong, out of range, or a surrogate
    length = static_cast<size_t>(extra) + 1;
    return code;
}

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Strips characters with the Unicode White_Space property from both ends.
std::string_view trim_white_space(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t length = 1;
        auto code = decode_at(text, start, length);
        if (!code || !is_white_space(*code))
            break;
        start += length;
    }
    size_t end = text.size();
    while (end > start) {
        // Step back to the start of the last sequence.
        size_t begin = end - 1;
        // Continuation bytes are 10xxxxxx, so this walks left to a lead byte, or stops at `start`
        // when there is none.
        while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80)
            --begin;
        size_t length = 1;
        auto code = decode_at(text, begin, length);
        // The decoded sequence must end exactly at `end`. A space followed by a stray continuation
        // byte decodes with length 1 but spans two bytes, so trimming stops there instead of
        // dropping the stray byte.
        if (!code || begin + length != end || !is_white_space(*code))
            break;
        end = begin;
    }
    return text.substr(start, end - start);
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
// Changes ASCII letters only and doesn't depend on the locale, so it can run over UTF-8 text
// without altering the bytes of a multi-byte character.
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The digit's value from 0 to 15 in either case, or -1 for anything else. parse_ipv4_number uses
// it for all radixes and compares the result with the radix itself.
int hex_digit(char c)
{
    if (is_ascii_digit(c))
        return c - '0';
    c = to_lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// One pass, so "%2541" becomes "%41" and is not decoded again. A "%" without two hex digits after
// it is kept as it stands; parse_special_host then refuses the host, because "%" is forbidden in a
// domain.
std::string percent_decode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool is_forbidden_host_code_point(unsigned char c)
{
    switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
    case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
        return true;
    default:
        return false;
    }
}

bool is_forbidden_domain_code_point(unsigned char c)
{
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// The IPv4 number parser: decimal, 0x hex or leading-0 octal.
std::optional<uint64_t> parse_ipv4_number(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    int radix = 10;
    // The prefix picks the radix: "0x7F" is 127 and "010" is 8, while a lone "0" stays decimal. A
    // bare "0x" has no digits left after the prefix and counts as 0.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    } else if (text.size() >= 2 && text[0] == '0') {
        text.remove_prefix(1);
        radix = 8;
    }
    if (text.empty())
        return 0;
    uint64_t value = 0;
    for (char c : text) {
        int digit = hex_digit(c);
        // Also catches digits too large for the radix: "09" is read as octal, so its 9 makes the
        // number fail.
        if (digit < 0 || digit >= radix)
            return std::nullopt;
        value = value * radix + digit;
        if (value > 0xFFFFFFFFull * 256)
            value = 0xFFFFFFFFull * 256;   // big enough to fail the range test, never wraps
    }
    return value;
}

// The parts are views into `text`, which must outlive them. There is at least one part even for
// empty text, so callers can use back() without a check; "a.b." gives "a", "b" and an empty part.
std::vector<std::string_view> split_dots(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// Decides whether a host must be an IPv4 address, looking at its last label after dropping one
// trailing dot.
bool ends_in_a_number(std::string_view domain)
{
    auto parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1)
            return false;
        parts.pop_back();
    }
    auto last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit))
        return true;
    return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view domain)
{
    auto parts = split_dots(domain);
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return std::nullopt;
    std::vector<uint64_t> numbers;
    for (auto part : parts) {
        auto number = parse_ipv4_number(part);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    for (size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255)
            return std::nullopt;
    // The last number fills all the bytes the earlier ones leave. With two numbers the limit is
    // 256 cubed, so in "127.1" the 1 covers the low three bytes, and the address is (127 << 24) +
    // 1.
    uint64_t limit = 1;
    for (size_t i = 0; i < 5 - numbers.size(); ++i)
        limit *= 256;
    if (numbers.back() >= limit)
        return std::nullopt;
    uint64_t address = numbers.back();
    for (size_t i = 0; i + 1 < numbers.size(); ++i)
        address += numbers[i] << (8 * (3 - i));
    return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// "[...]" with the address written the Standard's way: lower-case hex, the
// first longest run of two or more zero pieces compressed.
std::optional<std::string> parse_ipv6(std::string_view bracketed)
{
    if (bracketed.size() < 2 || bracketed.back() != ']')
        return std::nullopt;
    std::string inner(bracketed.substr(1, bracketed.size() - 2));
    std::array<uint8_t, 16> bytes {};
    if (inet_pton(AF_INET6, inner.c_str(), bytes.data()) != 1)
        return std::nullopt;
    std::array<uint16_t, 8> pieces {};
    // inet_pton writes the address in network order, so the first byte of each pair is the high
    // one.
    for (size_t i = 0; i < 8; ++i)
        pieces[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    // Starting the best length at 1 keeps a single zero piece from being compressed, and the
    // strict comparison below lets the first of two equal runs win. 2001:db8:0:0:1:0:0:1 becomes
    // [2001:db8::1:0:0:1].
    int best_start = -1, best_length = 1;
    for (int i = 0; i < 8;) {
        if (pieces[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && pieces[j] == 0)
            ++j;
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = j;
    }
    std::string out = "[";
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        if (i == best_start) {
            // A piece before the run has already written its own colon, so one more completes the
            // "::"; at the very start both are needed. The loop's own increment accounts for the
            // last piece of the run.
            out += i == 0 ? "::" : ":";
            i += best_length - 1;
            continue;
        }
        std::string piece;
        uint16_t value = pieces[i];
        // A do-while, so that a zero piece still writes "0".
        do {
            piece.insert(piece.begin(), digits[value & 15]);
            value >>= 4;
        } while (value);
        out += piece;
        if (i < 7)
            out += ":";
    }
    return out + "]";
}

// UTS #46 ToASCII with the Standard's settings (no STD3 rules, no hyphen or
// length checks, nontransitional).
std::optional<std::string> domain_to_ascii(std::string const& domain)
{
    // Plain ASCII names without a punycode label need only lower-casing and skip ICU. A label
    // starting with "xn--" goes through ICU even in ASCII, because its encoded content has to be
    // validated.
    bool plain = std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string lowered = domain;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), to_lower);
    bool punycode = lowered.starts_with("xn--") || lowered.find(".xn--") != std::string::npos;
    if (plain && !punycode)
        return lowered;

    UErrorCode status = U_ZERO_ERROR;
    // Nontransitional processing keeps characters such as the German sharp s: "faß.de" becomes
    // "xn--fa-hia.de", not "fass.de".
    UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string out(domain.size() * 4 + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                            static_cast<int32_t>(out.size()), &info, &status);
    // On overflow ICU returns the length it needs, so a second call with a buffer of that size
    // suffices. The status must be reset first, since ICU functions do nothing when handed a
    // failure code, and `info` is set up afresh.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.assign(static_cast<size_t>(length), '\0');
        info = UIDNA_INFO_INITIALIZER;
        length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                        static_cast<int32_t>(out.size()), &info, &status);
    }
    uidna_close(idna);
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU reports these length, hyphen and empty-label problems regardless of the options, so they
    // are masked out here; any other error bit makes the host fail.
    uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                       UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    if ((info.errors & ~ignored) != 0)
        return std::nullopt;
    out.resize(static_cast<size_t>(length));
    // A name made of characters that the mapping removes, such as a lone soft hyphen, ends up
    // empty.
    if (out.empty())
        return std::nullopt;
    return out;
}

// The host parser for special schemes.
std::optional<std::string> parse_special_host(std::string_view input)
{
    if (input.starts_with("["))
        return parse_ipv6(input);
    auto decoded = percent_decode(input);
    // Decoding without replacement: invalid UTF-8 makes the host fail.
    for (size_t at = 0; at < decoded.size();) {
        size_t length = 1;
        if (!decode_at(decoded, at, length))
            return std::nullopt;
        at += length;
    }
    auto ascii = domain_to_ascii(decoded);
    if (!ascii)
        return std::nullopt;
    // Checked after decoding and mapping, because both can produce forbidden characters: "%2F"
    // decodes to "/", and a full-width solidus maps to one.
    for (char c : *ascii)
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c)))
            return std::nullopt;
    // Runs on the mapped name, so full-width digits are recognised as an IPv4 address too.
    if (ends_in_a_number(*ascii))
        return parse_ipv4(*ascii);
    return ascii;
}

// The opaque-host parser of other schemes: only whether it succeeds matters.
bool opaque_host_parses(std::string_view input)
{
    // An empty host passes here; normalize_server decides when that is allowed.
    if (input.starts_with("["))
        return parse_ipv6(input).has_value();
    return std::none_of(input.begin(), input.end(), [](char c) {
        return c != '%' && is_forbidden_host_code_point(static_cast<unsigned char>(c));
    });
}

// The port state: digits only, at most 65535; empty means none.
bool parse_port(std::string_view text, std::optional<uint32_t>& port)
{
    port.reset();
    if (text.empty())
        return true;
    uint32_t value = 0;
    for (char c : text) {
        if (!is_ascii_digit(c))
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Testing after each digit keeps the value far from overflow however long the text is.
        // Leading zeros are harmless: "00443" is 443. On failure `port` stays empty.
        if (value > 65535)
            return false;
    }
    port = value;
    return true;
}

// Views into the text given to split_authority, which must outlive them. `has_port` records that a
// colon was seen, which tells "host:" from "host" though both have an empty port.
struct Authority {
    std::string_view host;
    std::string_view port;
    bool has_port = false;
};

// Splits "user:pass@host:port" at the last "@" and the host's port colon
// (a colon inside brackets belongs to an IPv6 address).
Authority split_authority(std::string_view authority)
{
    // User name and password are dropped here and so don't reach the origin. Using the last "@"
    // means one inside the password doesn't end the credentials early.
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    Authority out;
    bool inside_brackets = false;
    for (size_t i = 0; i < authority.size(); ++i) {
        char c = authority[i];
        if (c == '[')
            inside_brackets = true;
        else if (c == ']')
            inside_brackets = false;
        else if (c == ':' && !inside_brackets) {
            // Splits at the first colon outside brackets. Any later colon lands in the port, where
            // parse_port refuses it, so "a:b:80" is not a valid authority.
            out.host = authority.substr(0, i);
            out.port = authority.substr(i + 1);
            out.has_port = true;
            return out;
        }
    }
    out.host = authority;
    return out;
}

}

Result<std::string> normalize_server(std::string_view address)
{
    // Removes Unicode spaces such as U+00A0 as well, which the byte-wise trimming below would
    // leave in place.
    auto trimmed = trim_white_space(address);
    // The parser's own preparation: C0 controls and spaces off both ends,
    // tabs and newlines removed everywhere.
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= 0x20)
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= 0x20)
        trimmed.remove_suffix(1);
    std::string input;
    for (char c : trimmed)
        if (c != '\t' && c != '\n' && c != '\r')
            input.push_back(c);

    // Scheme: an ASCII letter, then letters, digits, "+", "-", "." up to ":".
    if (input.empty() || !is_ascii_alpha(input[0]))
        return unexpected(invalid_address());
    size_t colon = 1;
    while (colon < input.size() && (is_ascii_alpha(input[colon]) || is_ascii_digit(input[colon]) ||
                                    input[colon] == '+' || input[colon] == '-' || input[colon] == '.'))
        ++colon;
    // Without a colon there is no scheme: "example.com" is invalid. "localhost:3000" does pass
    // this point, with "localhost" as its scheme, and ends as the https error.
    if (colon >= input.size() || input[colon] != ':')
        return unexpected(invalid_address());
    std::string scheme = input.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), to_lower);
    std::string_view rest = std::string_view(input).substr(colon + 1);

    bool special = scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
    if (scheme == "file")
        return unexpected(needs_https());   // parses without a host of its own; never a web server

    // The authority is cut here before split_authority looks for "@", so an "@" in a path can't be
    // taken for credentials. A backslash ends it for the special schemes only.
    auto is_end_of_authority = [&](char c) { return c == '/' || c == '?' || c == '#' || (special && c == '\\'); };

    // Both outcomes of this branch are errors; parsing goes on only to choose which one.
    if (!special) {
        if (!rest.starts_with("//"))
            return unexpected(needs_https());   // an opaque path: a URL, but not a server
        rest.remove_prefix(2);
        size_t end = 0;
        while (end < rest.size() && !is_end_of_authority(rest[end]))
            ++end;
        auto authority = split_authority(rest.substr(0, end));
        std::optional<uint32_t> port;
        if (!opaque_host_parses(authority.host) || !parse_port(authority.port, port) ||
            (authority.host.empty() && (authority.has_port || rest.substr(0, end).find('@') != std::string_view::npos)))
            return unexpected(invalid_address());
        return unexpected(needs_https());
    }

    // Special schemes ignore any run of slashes and backslashes before the authority.
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'))
        rest.remove_prefix(1);
    size_t end = 0;
    while (end < rest.size() && !is_end_of_authority(rest[end]))
        ++end;
    auto authority = split_authority(rest.substr(0, end));
    if (authority.host.empty())
        return unexpected(invalid_address());
    auto host = parse_special_host(authority.host);
    std::optional<uint32_t> port;
    if (!host || !parse_port(authority.port, port))
        return unexpected(invalid_address());

    bool local = *host == "localhost" || *host == "127.0.0.1";
    if (scheme != "https" && !(scheme == "http" && local))
        return unexpected(needs_https());
    uint32_t default_port = scheme == "https" ? 443 : 80;
    std::string origin = scheme + "://" + *host;
    if (port && *port != default_port)
        origin += ":" + std::to_string(*port);
    return origin;
}

}
