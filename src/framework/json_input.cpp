#include "framework/json_input.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace qj {

bool json_nesting_within(std::string_view text, size_t limit)
{
    size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

nlohmann::json parse_outside_json(std::string_view text)
{
    if (!json_nesting_within(text))
        return nlohmann::json::value_t::discarded;
    return nlohmann::json::parse(text, nullptr, false);
}

}

namespace qj {

namespace {

using Sax = nlohmann::json_sax<nlohmann::json>;

// A string as dump_json writes it. What the parser hands over is valid UTF-8,
// so only the quote, the backslash and control characters are escaped.
void append_string(std::string& out, std::string_view value)
{
    static char const digits[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(value.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    out.append(value.data() + plain, value.size() - plain);
    out += '"';
}

void append_float(std::string& out, double value) { out += nlohmann::json(value).dump(); }

// Text in pieces: small ones are merged, up to a piece of a megabyte (so no
// piece holds much room it does not use), large ones moved, never copied.
class Rope {
public:
    static constexpr size_t small = 64 * 1024;
    static constexpr size_t piece_limit = 1024 * 1024;

    size_t size() const { return m_size; }
    // The piece to append a little to.
    std::string& tail()
    {
        if (!m_open || m_pieces.back().size() >= piece_limit) {
            m_pieces.emplace_back();
            m_open = true;
        }
        return m_pieces.back();
    }
    void append(std::string_view bytes)
    {
        tail() += bytes;
        m_size += bytes.size();
    }
    // After writing into tail() directly.
    void grew(size_t from, size_t to) { m_size += to - from; }
    void append(Rope&& other)
    {
        if (other.m_size < small) {
            auto& into = tail();
            other.append_to(into);
            m_size += other.m_size;
            return;
        }
        for (auto& piece : other.m_pieces)
            m_pieces.push_back(std::move(piece));
        m_size += other.m_size;
        m_open = false;
    }
    void append_to(std::string& out) const
    {
        for (auto const& piece : m_pieces)
            out += piece;
    }
    // One string, each piece freed once it is copied into `out`, which keeps
    // its room when it has enough.
    void flatten_into(std::string& out) &&
    {
        out.clear();
        if (m_pieces.size() == 1 && out.capacity() < m_size) {
            out = std::move(m_pieces.front());
            return;
        }
        out.reserve(m_size);
        for (auto& piece : m_pieces) {
            out += piece;
            std::string().swap(piece);
        }
    }

private:
    std::vector<std::string> m_pieces;
    size_t m_size = 0;
    bool m_open = false;
};

// The SAX events of one value, each scalar written by `Derived::scalar` with a
// function that appends the scalar's text to a string.
template<typename Derived>
class ScalarEvents : public Sax {
public:
    bool null() override { return put([](std::string& out) { out += "null"; }); }
    bool boolean(bool value) override { return put([value](std::string& out) { out += value ? "true" : "false"; }); }
    bool number_integer(number_integer_t value) override
    {
        return put([value](std::string& out) { out += std::to_string(value); });
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        return put([value](std::string& out) { out += std::to_string(value); });
    }
    bool number_float(number_float_t value, string_t const&) override
    {
        return put([value](std::string& out) { append_float(out, value); });
    }
    bool string(string_t& value) override { return text(value); }
    bool key(string_t& value) override { return static_cast<Derived*>(this)->key_view(value); }
    bool binary(binary_t&) override { return false; }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override { return false; }

    // The same events from the quicker reader below.
    bool text(std::string_view value)
    {
        return put([value](std::string& out) { append_string(out, value); });
    }
    // A token whose text is already as dump_json writes it (a literal, an integer).
    bool raw(std::string_view token)
    {
        return put([token](std::string& out) { out += token; });
    }
    bool real(double value)
    {
        return put([value](std::string& out) { append_float(out, value); });
    }

private:
    template<typename Write>
    bool put(Write write)
    {
        return static_cast<Derived*>(this)->scalar(write);
    }
};

// Whether the text is already written as the rewriting below would write it:
// every token compared with the text where it stands, keys strictly rising.
class CanonicalCheck final : public ScalarEvents<CanonicalCheck> {
public:
    explicit CanonicalCheck(std::string_view text) : m_text(text) {}

    bool whole() const { return m_offset == m_text.size(); }

    template<typename Write>
    bool scalar(Write write)
    {
        m_scratch.clear();
        write(m_scratch);
        return separate() && expect(m_scratch);
    }
    bool start_object(std::size_t) override
    {
        if (!separate())
            return false;
        m_levels.push_back({true, true, {}});
        return expect("{");
    }
    bool key_view(std::string_view value)
    {
        auto& level = m_levels.back();
        if (!level.first && value <= level.last_key)
            return false;
        if (!expect(level.first ? "" : ","))
            return false;
        level.first = false;
        level.last_key = value;
        m_scratch.clear();
        append_string(m_scratch, value);
        return expect(m_scratch) && expect(":");
    }
    bool end_object() override { return close("}"); }
    bool start_array(std::size_t) override
    {
        if (!separate())
            return false;
        m_levels.push_back({false, true, {}});
        return expect("[");
    }
    bool end_array() override { return close("]"); }

private:
    struct Level {
        bool object;
        bool first;
        std::string last_key;
    };

    bool expect(std::string_view token)
    {
        if (m_text.compare(m_offset, token.size(), token) != 0)
            return false;
        m_offset += token.size();
        return true;
    }
    // The comma before an array's element; an object member's comes with its key.
    bool separate()
    {
        if (m_levels.empty() || m_levels.back().object)
            return true;
        bool first = std::exchange(m_levels.back().first, false);
        return expect(first ? "" : ",");
    }
    bool close(std::string_view token)
    {
        m_levels.pop_back();
        return expect(token);
    }

    std::string_view m_text;
    size_t m_offset = 0;
    std::vector<Level> m_levels;
    std::string m_scratch;
};

// Writes the value as it is read, holding only the members of the objects
// still open (to put them in order) and never the value itself. An open
// object keeps the text of its members, `"key":value`, one after the other
// in one buffer; a large member value stays in its own pieces.
class CanonicalWriter final : public ScalarEvents<CanonicalWriter> {
public:
    Rope result;

    template<typename Write>
    bool scalar(Write write)
    {
        if (m_levels.empty()) {
            write(result.tail());
            result.grew(0, result.tail().size());
            return true;
        }
        auto& level = m_levels.back();
        if (level.object) {
            write(level.buffer);
            level.members.back().end = level.buffer.size();
            return true;
        }
        auto& tail = level.array.tail();
        auto before = tail.size();
        if (!std::exchange(level.first, false))
            tail += ',';
        write(tail);
        level.array.grew(before, tail.size());
        return true;
    }
    bool start_object(std::size_t) override
    {
        m_levels.emplace_back();
        m_levels.back().object = true;
        return true;
    }
    bool key_view(std::string_view value)
    {
        auto& level = m_levels.back();
        level.members.push_back({std::string(value), level.buffer.size(), 0, {}});
        append_string(level.buffer, value);
        level.buffer += ':';
        return true;
    }
    bool end_object() override
    {
        auto level = std::move(m_levels.back());
        m_levels.pop_back();
        auto& members = level.members;
        std::stable_sort(members.begin(), members.end(), [](auto const& a, auto const& b) { return a.key < b.key; });
        Rope text;
        text.append("{");
        bool first = true;
        for (size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i + 1].key == members[i].key)
                continue;   // a key given again: the last one holds
            if (!std::exchange(first, false))
                text.append(",");
            auto const& member = members[i];
            text.append(std::string_view(level.buffer).substr(member.begin, member.end - member.begin));
            if (member.large.size() > 0)
                text.append(std::move(members[i].large));
        }
        text.append("}");
        return nested(std::move(text));
    }
    bool start_array(std::size_t) override
    {
        m_levels.emplace_back();
        m_levels.back().array.append("[");
        return true;
    }
    bool end_array() override
    {
        auto text = std::move(m_levels.back().array);
        m_levels.pop_back();
        text.append("]");
        return nested(std::move(text));
    }

private:
    struct Member {
        std::string key;
        size_t begin;   // of `"key":value` in the buffer
        size_t end;
        Rope large;     // the value's text, when too large to copy into the buffer
    };
    struct Level {
        bool object = false;
        bool first = true;
        Rope array;
        std::string buffer;
        std::vector<Member> members;
    };

    bool nested(Rope&& text)
    {
        if (m_levels.empty()) {
            result = std::move(text);
            return true;
        }
        auto& level = m_levels.back();
        if (level.object) {
            auto& member = level.members.back();
            if (text.size() < Rope::small) {
                text.append_to(level.buffer);
                member.end = level.buffer.size();
            } else {
                member.end = level.buffer.size();
                member.large = std::move(text);
            }
            return true;
        }
        if (!std::exchange(level.first, false))
            level.array.append(",");
        level.array.append(std::move(text));
        return true;
    }

    std::vector<Level> m_levels;
};

// A quicker reader of the same JSON as nlohmann's parser, handing the same
// events to the same writers. It reads only what it is sure of: anything
// else (a byte-order mark, "-0", integers beyond 18 digits, numbers out of
// range, text that is not JSON) stops it, and nlohmann's reader then decides.
template<typename Handler>
class QuickReader {
public:
    QuickReader(std::string_view text, Handler& handler) : m_text(text), m_handler(handler) {}

    bool read()
    {
        if (!m_text.empty() && static_cast<unsigned char>(m_text.front()) == 0xEF)
            return false;
        if (!value())
            return false;
        skip_space();
        return m_at == m_text.size();
    }

private:
    void skip_space()
    {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' || m_text[m_at] == '\t'))
            ++m_at;
    }
    bool take(char c)
    {
        skip_space();
        if (m_at >= m_text.size() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    bool value()
    {
        skip_space();
        if (m_at >= m_text.size())
            return false;
        switch (m_text[m_at]) {
        case '{':
            return object();
        case '[':
            return array();
        case '"': {
            std::string_view text;
            return string(text) && m_handler.text(text);
        }
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }
    bool literal(std::string_view word)
    {
        if (m_text.compare(m_at, word.size(), word) != 0)
            return false;
        m_at += word.size();
        return m_handler.raw(word);
    }
    bool object()
    {
        ++m_at;
        if (!m_handler.start_object(0))
            return false;
        skip_space();
        if (m_at < m_text.size() && m_text[m_at] == '}') {
            ++m_at;
            return m_handler.end_object();
        }
        do {
            std::string_view key;
            skip_space();
            if (m_at >= m_text.size() || m_text[m_at] != '"' || !string(key) || !take(':') || !m_handler.key_view(key) ||
                !value())
                return false;
        } while (take(','));
        return take('}') && m_handler.end_object();
    }
    bool array()
    {
        ++m_at;
        if (!m_handler.start_array(0))
            return false;
        skip_space();
        if (m_at < m_text.size() && m_text[m_at] == ']') {
            ++m_at;
            return m_handler.end_array();
        }
        do {
            if (!value())
                return false;
        } while (take(','));
        return take(']') && m_handler.end_array();
    }
    // At the opening quote; the string's content, decoded (a view of the text
    // itself when it holds no escape).
    bool string(std::string_view& content)
    {
        size_t start = ++m_at;
        while (m_at < m_text.size()) {
            auto c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                content = m_text.substr(start, m_at - start);
                ++m_at;
                return true;
            }
            if (c == '\\')
                return escaped(start, content);
            if (c < 0x20 || (c >= 0x80 && !character()))
                return false;
            if (c < 0x80)
                ++m_at;
        }
        return false;
    }
    bool escaped(size_t start, std::string_view& content)
    {
        m_scratch.assign(m_text.substr(start, m_at - start));
        while (m_at < m_text.size()) {
            auto c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                ++m_at;
                content = m_scratch;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                size_t from = m_at;
                if (!character())
                    return false;
                m_scratch.append(m_text.substr(from, m_at - from));
                continue;
            }
            ++m_at;
            if (c != '\\') {
                m_scratch += static_cast<char>(c);
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            char kind = m_text[m_at++];
            switch (kind) {
            case '"': m_scratch += '"'; break;
            case '\\': m_scratch += '\\'; break;
            case '/': m_scratch += '/'; break;
            case 'b': m_scratch += '\b'; break;
            case 'f': m_scratch += '\f'; break;
            case 'n': m_scratch += '\n'; break;
            case 'r': m_scratch += '\r'; break;
            case 't': m_scratch += '\t'; break;
            case 'u': {
                uint32_t code = 0;
                if (!hex4(code))
                    return false;
                if (code >= 0xDC00 && code <= 0xDFFF)
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    uint32_t low = 0;
                    if (m_text.compare(m_at, 2, "\\u") != 0)
                        return false;
                    m_at += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool hex4(uint32_t& code)
    {
        if (m_at + 4 > m_text.size())
            return false;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_at++];
            uint32_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 16;
            if (digit > 15)
                return false;
            code = code * 16 + digit;
        }
        return true;
    }
    void append_utf8(uint32_t code)
    {
        if (code < 0x80) {
            m_scratch += static_cast<char>(code);
        } else if (code < 0x800) {
            m_scratch += static_cast<char>(0xC0 | (code >> 6));
            m_scratch += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            m_scratch += static_cast<char>(0xE0 | (code >> 12));
            m_scratch += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            m_scratch += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            m_scratch += static_cast<char>(0xF0 | (code >> 18));
            m_scratch += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            m_scratch += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            m_scratch += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // One well-formed UTF-8 character of two to four bytes at m_at, passed over.
    bool character()
    {
        auto byte = [this](size_t at) { return at < m_text.size() ? static_cast<unsigned char>(m_text[at]) : 0; };
        auto lead = byte(m_at);
        size_t needed = 0;
        unsigned char lower = 0x80, upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            lower = lead == 0xE0 ? 0xA0 : 0x80;
            upper = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            lower = lead == 0xF0 ? 0x90 : 0x80;
            upper = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (size_t i = 1; i <= needed; ++i) {
            auto next = byte(m_at + i);
            if (next < lower || next > upper)
                return false;
            lower = 0x80;
            upper = 0xBF;
        }
        m_at += needed + 1;
        return true;
    }
    bool number()
    {
        size_t start = m_at;
        auto digit = [this] { return m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9'; };
        if (m_at < m_text.size() && m_text[m_at] == '-')
            ++m_at;
        if (!digit())
            return false;
        if (m_text[m_at] == '0')
            ++m_at;
        else
            while (digit())
                ++m_at;
        bool integer = true;
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            integer = false;
            ++m_at;
            if (!digit())
                return false;
            while (digit())
                ++m_at;
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            integer = false;
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            if (!digit())
                return false;
            while (digit())
                ++m_at;
        }
        auto token = m_text.substr(start, m_at - start);
        if (integer) {
            size_t digits = token.size() - (token.front() == '-' ? 1 : 0);
            if (digits > 18 || token == "-0")
                return false;
            return m_handler.raw(token);
        }
        double value = 0;
        auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
            return false;
        return m_handler.real(value);
    }

    std::string_view m_text;
    size_t m_at = 0;
    Handler& m_handler;
    std::string m_scratch;
};

}

std::optional<std::string> canonical_json_text(std::string text)
{
    if (!json_nesting_within(text))
        return std::nullopt;
    {
        CanonicalCheck check(text);
        if (QuickReader(text, check).read() && check.whole())
            return text;
    }
    CanonicalWriter writer;
    if (!QuickReader(text, writer).read()) {
        CanonicalCheck check(text);
        if (nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json, false) && check.whole())
            return text;
        writer = CanonicalWriter();
        if (!nlohmann::json::sax_parse(text, &writer))
            return std::nullopt;
    }
    // Written into the reply's own memory, so no third copy is ever held.
    std::move(writer.result).flatten_into(text);
    return text;
}

}
