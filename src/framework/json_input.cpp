#include "framework/json_input.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <utility>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    bool text(std::string_view value)
    {
        return put([value](std::string& out) { append_string(out, value); });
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

// Reads one JSON value and writes it as the rewriting above would, in one
// pass over the text and into the text's own bytes: what it writes never
// runs ahead of what it has read (white space and escapes only shrink), so
// text already written that way is only read, never moved. An object whose
// keys do not rise is put in order once it is read, its members moved within
// its own stretch of the text: the members at its front that are in place
// already stay, the largest of the others is moved in one piece, the rest
// go through a scratch buffer. A number rewritten longer than it was written
// (1e2 as 100.0) moves the rest of the output to a buffer of its own.
//
// It takes exactly the texts nlohmann's reader takes, bar one with a
// byte-order mark, which the caller gives to that reader instead; a number
// it is unsure of (-0, more than 18 digits, out of range) is read by
// nlohmann alone, as that reader would read it in its place.
class InPlaceWriter {
public:
    explicit InPlaceWriter(std::span<char> text)
        : m_base(text.data())
        , m_size(text.size())
    {
    }

    // The text rewritten in place, or nothing when it is not one JSON value
    // (or nests deeper than max_json_depth), the text then left in pieces.
    std::optional<CanonicalInPlace> run() &&
    {
        if (!value(0))
            return std::nullopt;
        skip_space();
        if (m_read != m_size)
            return std::nullopt;
        if (m_spilled)
            return CanonicalInPlace {0, std::move(m_spill)};
        return CanonicalInPlace {m_out, std::nullopt};
    }

private:
    struct Member {
        size_t begin;   // of `"key":value` in the output
        size_t end;
        size_t key;     // the decoded key: in the output, or in m_keys when it was escaped
        size_t key_size;
        bool key_aside;
    };

    char* output() { return m_spilled ? m_spill.data() : m_base; }

    // Appends to the output. In place, the bytes land below the reading
    // position; `from` may be those same bytes.
    void write(char const* from, size_t count)
    {
        if (!m_spilled) {
            if (m_out + count <= m_read) {
                char* to = m_base + m_out;
                if (to != from)
                    std::memmove(to, from, count);
                m_out += count;
                return;
            }
            m_spill.reserve(m_size + m_size / 16 + 64);
            m_spill.assign(m_base, m_out);
            m_spilled = true;
        }
        m_spill.append(from, count);
        m_out += count;
    }
    void write(char c) { write(&c, 1); }

    unsigned char at(size_t offset) const { return static_cast<unsigned char>(m_base[offset]); }

    void skip_space()
    {
        while (m_read < m_size) {
            auto c = at(m_read);
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                return;
            ++m_read;
        }
    }

    bool value(size_t depth)
    {
        skip_space();
        if (m_read >= m_size)
            return false;
        switch (m_base[m_read]) {
        case '{':
            return depth < max_json_depth && object(depth + 1);
        case '[':
            return depth < max_json_depth && array(depth + 1);
        case '"':
            return string(nullptr);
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
        if (std::string_view(m_base + m_read, m_size - m_read).substr(0, word.size()) != word)
            return false;
        m_read += word.size();
        write(m_base + m_read - word.size(), word.size());
        return true;
    }

    bool array(size_t depth)
    {
        ++m_read;
        write('[');
        skip_space();
        if (m_read < m_size && m_base[m_read] == ']') {
            ++m_read;
            write(']');
            return true;
        }
        for (bool first = true;; first = false) {
            if (!first)
                write(',');
            if (!value(depth))
                return false;
            skip_space();
            if (m_read >= m_size)
                return false;
            char next = m_base[m_read++];
            if (next == ']') {
                write(']');
                return true;
            }
            if (next != ',')
                return false;
        }
    }

    std::string_view key_of(Member const& member)
    {
        return {(member.key_aside ? m_keys.data() : output()) + member.key, member.key_size};
    }

    // Byte order of two keys, as std::string_view orders them; compared
    // inline, where the library's call costs more than the few bytes of a key.
    static bool key_less(std::string_view a, std::string_view b)
    {
        size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return a.size() < b.size();
    }

    bool object(size_t depth)
    {
        ++m_read;
        write('{');
        skip_space();
        if (m_read < m_size && m_base[m_read] == '}') {
            ++m_read;
            write('}');
            return true;
        }
        size_t first = m_members.size();
        size_t keys_before = m_keys.size();
        bool rising = true;
        for (;;) {
            skip_space();
            if (m_read >= m_size || m_base[m_read] != '"')
                return false;
            if (m_members.size() > first)
                write(',');
            Member member {m_out, 0, 0, 0, false};
            if (!string(&member))
                return false;
            skip_space();
            if (m_read >= m_size || m_base[m_read] != ':')
                return false;
            ++m_read;
            write(':');
            if (m_members.size() > first && rising && !key_less(key_of(m_members.back()), key_of(member)))
                rising = false;
            m_members.push_back(member);
            if (!value(depth))
                return false;
            m_members.back().end = m_out;
            skip_space();
            if (m_read >= m_size)
                return false;
            char next = m_base[m_read++];
            if (next == '}')
                break;
            if (next != ',')
                return false;
        }
        if (!rising)
            put_in_order(first);
        m_members.resize(first);
        m_keys.resize(keys_before);
        write('}');
        return true;
    }

    // The members of the object being closed, from m_members[first] on,
    // stand in the output one after the other, a comma between two; they
    // are rewritten in byte order of their keys, the last of a key given
    // twice kept.
    void put_in_order(size_t first)
    {
        size_t count = m_members.size() - first;
        auto members = std::span<Member>(m_members).subspan(first);
        m_order.resize(count);
        for (size_t i = 0; i < count; ++i)
            m_order[i] = i;
        auto before = [&](size_t a, size_t b) { return key_less(key_of(members[a]), key_of(members[b])); };
        if (count <= 32) {
            // A record's few members: sorted where they stand, twins kept in their order.
            for (size_t i = 1; i < count; ++i)
                for (size_t j = i; j > 0 && before(m_order[j], m_order[j - 1]); --j)
                    std::swap(m_order[j], m_order[j - 1]);
        } else {
            std::stable_sort(m_order.begin(), m_order.end(), before);
        }
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
            // Sorted: a key differs from the next exactly when it comes before it.
            if (i + 1 == count || key_less(key_of(members[m_order[i]]), key_of(members[m_order[i + 1]])))
                m_order[kept++] = m_order[i];
        m_order.resize(kept);
        size_t in_place = 0;
        while (in_place < kept && m_order[in_place] == in_place)
            ++in_place;
        if (in_place == kept) {   // only twins at the end, dropped
            m_out = members[kept - 1].end;
            if (m_spilled)
                m_spill.resize(m_out);
            return;
        }
        auto length = [&](size_t index) { return members[index].end - members[index].begin; };
        size_t largest = in_place;
        for (size_t i = in_place; i < kept; ++i)
            if (length(m_order[i]) > length(m_order[largest]))
                largest = i;
        char* bytes = output();
        m_scratch.clear();
        size_t destination = members[in_place].begin;
        for (size_t i = in_place; i < kept; ++i) {
            if (i == largest)
                continue;
            auto const& member = members[m_order[i]];
            m_scratch.append(bytes + member.begin, length(m_order[i]));
        }
        size_t largest_at = destination;
        for (size_t i = in_place; i < largest; ++i)
            largest_at += length(m_order[i]) + 1;
        auto const& moved = members[m_order[largest]];
        std::memmove(bytes + largest_at, bytes + moved.begin, length(m_order[largest]));
        size_t at = destination;
        size_t taken = 0;
        for (size_t i = in_place; i < kept; ++i) {
            if (i > in_place)
                bytes[at++] = ',';
            size_t size = length(m_order[i]);
            if (i != largest) {
                std::memcpy(bytes + at, m_scratch.data() + taken, size);
                taken += size;
            }
            at += size;
        }
        if (m_spilled)
            m_spill.resize(at);
        m_out = at;
    }

    // One string from its opening quote, written as dump_json writes it;
    // for a key, where its decoded text can be found.
    bool string(Member* key)
    {
        size_t out_begin = m_out;
        size_t run = m_read;   // the first input byte not written yet
        bool escaped = false;
        auto const* text = reinterpret_cast<unsigned char const*>(m_base);
        size_t at = m_read + 1;
        for (;;) {
            at = skip_characters(text, at, m_size);
            if (at >= m_size)
                return false;
            if (text[at] == '"') {
                m_read = at + 1;
                write(m_base + run, m_read - run);
                break;
            }
            if (text[at] != '\\')
                return false;   // a control character, or bytes that are no UTF-8
            m_read = at;
            char decoded[4];
            size_t decoded_size = 0;
            if (!escape(decoded, decoded_size))
                return false;
            write(m_base + run, at - run);
            write_escaped(decoded, decoded_size);
            run = at = m_read;
            escaped = true;
        }
        if (key) {
            key->key_size = m_out - out_begin - 2;
            if (!escaped) {
                key->key = out_begin + 1;
            } else {
                key->key_aside = true;
                key->key = m_keys.size();
                unescape_into(m_keys, std::string_view(output() + out_begin + 1, key->key_size));
                key->key_size = m_keys.size() - key->key;
            }
        }
        return true;
    }

    // Past the characters that stand in a string as they are: printable
    // ASCII but the quote and the backslash, and well-formed UTF-8 of two to
    // four bytes. Answers where the first other byte stands.
    static size_t skip_characters(unsigned char const* text, size_t at, size_t size)
    {
        for (;;) {
            at = skip_ascii(text, at, size);
            if (at >= size || text[at] < 0x80)
                return at;
            size_t length = character_length(text, at, size);
            if (length == 0)
                return at;
            at += length;
        }
    }

    static size_t skip_ascii(unsigned char const* text, size_t at, size_t size)
    {
#if defined(__SSE2__)
        __m128i const quote = _mm_set1_epi8('"');
        __m128i const backslash = _mm_set1_epi8('\\');
        __m128i const space = _mm_set1_epi8(0x20);
        while (at + 16 <= size) {
            __m128i chunk = _mm_loadu_si128(reinterpret_cast<__m128i const*>(text + at));
            // Signed: bytes from 0x80 up count as below the space too.
            __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                                        _mm_cmplt_epi8(chunk, space));
            if (int mask = _mm_movemask_epi8(stop))
                return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            at += 16;
        }
#endif
        while (at < size && text[at] >= 0x20 && text[at] < 0x80 && text[at] != '"' && text[at] != '\\')
            ++at;
        return at;
    }

    // The length of the well-formed UTF-8 character of two to four bytes at
    // `at`, or 0.
    static size_t character_length(unsigned char const* text, size_t at, size_t size)
    {
        unsigned lead = text[at];
        auto follows = [&](size_t offset) { return (text[at + offset] & 0xC0) == 0x80; };
        if (lead >= 0xC2 && lead <= 0xDF)
            return at + 1 < size && follows(1) ? 2 : 0;
        if (lead >= 0xE0 && lead <= 0xEF) {
            if (at + 2 >= size)
                return 0;
            unsigned second = text[at + 1];
            unsigned lower = lead == 0xE0 ? 0xA0 : 0x80, upper = lead == 0xED ? 0x9F : 0xBF;
            return second >= lower && second <= upper && follows(2) ? 3 : 0;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            if (at + 3 >= size)
                return 0;
            unsigned second = text[at + 1];
            unsigned lower = lead == 0xF0 ? 0x90 : 0x80, upper = lead == 0xF4 ? 0x8F : 0xBF;
            return second >= lower && second <= upper && follows(2) && follows(3) ? 4 : 0;
        }
        return 0;
    }

    // At a backslash: the escape's character as UTF-8.
    bool escape(char* decoded, size_t& size)
    {
        if (m_read + 1 >= m_size)
            return false;
        char kind = m_base[m_read + 1];
        m_read += 2;
        switch (kind) {
        case '"': decoded[0] = '"'; break;
        case '\\': decoded[0] = '\\'; break;
        case '/': decoded[0] = '/'; break;
        case 'b': decoded[0] = '\b'; break;
        case 'f': decoded[0] = '\f'; break;
        case 'n': decoded[0] = '\n'; break;
        case 'r': decoded[0] = '\r'; break;
        case 't': decoded[0] = '\t'; break;
        case 'u': {
            uint32_t code = 0;
            if (!hex4(code) || (code >= 0xDC00 && code <= 0xDFFF))
                return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                uint32_t low = 0;
                if (m_read + 2 > m_size || m_base[m_read] != '\\' || m_base[m_read + 1] != 'u')
                    return false;
                m_read += 2;
                if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return false;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            size = utf8(code, decoded);
            return true;
        }
        default:
            return false;
        }
        size = 1;
        return true;
    }

    // A decoded character as dump_json writes it within a string; never
    // longer than the escape it came from.
    void write_escaped(char const* decoded, size_t size)
    {
        if (size > 1) {
            write(decoded, size);
            return;
        }
        std::string piece;
        append_string(piece, std::string_view(decoded, 1));
        write(piece.data() + 1, piece.size() - 2);
    }

    static void unescape_into(std::string& into, std::string_view written)
    {
        for (size_t i = 0; i < written.size(); ++i) {
            if (written[i] != '\\') {
                into += written[i];
                continue;
            }
            char kind = written[++i];
            switch (kind) {
            case 'b': into += '\b'; break;
            case 'f': into += '\f'; break;
            case 'n': into += '\n'; break;
            case 'r': into += '\r'; break;
            case 't': into += '\t'; break;
            case 'u': {
                auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
                into += static_cast<char>(digit(written[i + 3]) * 16 + digit(written[i + 4]));
                i += 4;
                break;
            }
            default: into += kind; break;   // the quote and the backslash
            }
        }
    }

    bool hex4(uint32_t& code)
    {
        if (m_read + 4 > m_size)
            return false;
        for (int i = 0; i < 4; ++i) {
            char c = m_base[m_read++];
            uint32_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 16;
            if (digit > 15)
                return false;
            code = code * 16 + digit;
        }
        return true;
    }

    static size_t utf8(uint32_t code, char* out)
    {
        if (code < 0x80) {
            out[0] = static_cast<char>(code);
            return 1;
        }
        if (code < 0x800) {
            out[0] = static_cast<char>(0xC0 | (code >> 6));
            out[1] = static_cast<char>(0x80 | (code & 0x3F));
            return 2;
        }
        if (code < 0x10000) {
            out[0] = static_cast<char>(0xE0 | (code >> 12));
            out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (code & 0x3F));
            return 3;
        }
        out[0] = static_cast<char>(0xF0 | (code >> 18));
        out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (code & 0x3F));
        return 4;
    }

    bool number()
    {
        size_t start = m_read;
        auto digit = [this] { return m_read < m_size && m_base[m_read] >= '0' && m_base[m_read] <= '9'; };
        if (m_read < m_size && m_base[m_read] == '-')
            ++m_read;
        if (!digit())
            return false;
        if (m_base[m_read] == '0')
            ++m_read;
        else
            while (digit())
                ++m_read;
        bool integer = true;
        if (m_read < m_size && m_base[m_read] == '.') {
            integer = false;
            ++m_read;
            if (!digit())
                return false;
            while (digit())
                ++m_read;
        }
        if (m_read < m_size && (m_base[m_read] == 'e' || m_base[m_read] == 'E')) {
            integer = false;
            ++m_read;
            if (m_read < m_size && (m_base[m_read] == '+' || m_base[m_read] == '-'))
                ++m_read;
            if (!digit())
                return false;
            while (digit())
                ++m_read;
        }
        std::string_view token(m_base + start, m_read - start);
        if (integer) {
            size_t digits = token.size() - (token.front() == '-' ? 1 : 0);
            if (digits <= 18 && token != "-0") {
                write(token.data(), token.size());
                return true;
            }
        } else {
            double value = 0;
            auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
            if (error == std::errc() && end == token.data() + token.size() && std::isfinite(value)) {
                std::string text;
                append_float(text, value);
                write(text.data(), text.size());
                return true;
            }
        }
        // Read alone, a number reads as it would in its place.
        auto read = nlohmann::json::parse(token, nullptr, false);
        if (read.is_discarded())
            return false;
        auto text = read.dump();
        write(text.data(), text.size());
        return true;
    }

    char* m_base;
    size_t m_size;
    size_t m_read = 0;   // the next byte to read
    size_t m_out = 0;    // the bytes written
    bool m_spilled = false;
    std::string m_spill;   // the output, once it no longer fits in place
    std::vector<Member> m_members;   // of the objects still open, the innermost last
    std::string m_keys;              // decoded keys that were escaped
    std::vector<size_t> m_order;
    std::string m_scratch;
};

// A text that begins with a byte-order mark, as nlohmann reads it.
std::optional<std::string> canonical_json_with_mark(std::string text)
{
    if (!json_nesting_within(text))
        return std::nullopt;
    CanonicalCheck check(text);
    if (nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json, false) && check.whole())
        return text;
    CanonicalWriter writer;
    if (!nlohmann::json::sax_parse(text, &writer))
        return std::nullopt;
    std::move(writer.result).flatten_into(text);
    return text;
}

bool begins_with_mark(std::span<char const> text) { return !text.empty() && static_cast<unsigned char>(text.front()) == 0xEF; }

}

std::optional<CanonicalInPlace> canonical_json_in_place(std::span<char> text)
{
    // A byte-order mark is nlohmann's to read; every other text is read once
    // and rewritten where it stands.
    if (!begins_with_mark(text))
        return InPlaceWriter(text).run();
    auto apart = canonical_json_with_mark(std::string(text.data(), text.size()));
    if (!apart)
        return std::nullopt;
    return CanonicalInPlace {0, std::move(apart)};
}

std::optional<std::string> canonical_json_text(std::string text)
{
    if (begins_with_mark(text))
        return canonical_json_with_mark(std::move(text));
    auto ordered = canonical_json_in_place(text);
    if (!ordered)
        return std::nullopt;
    if (ordered->apart)
        return std::move(ordered->apart);
    text.resize(ordered->size);
    return text;
}

}
