#include "framework/json_input.hpp"

#include <algorithm>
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

std::string string_text(std::string& value)
{
    return nlohmann::json(std::move(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string float_text(double value) { return nlohmann::json(value).dump(); }

// Whether the text is already written as the rewriting below would write it:
// every token compared with the text where it stands, keys strictly rising.
class CanonicalCheck final : public Sax {
public:
    explicit CanonicalCheck(std::string_view text) : m_text(text) {}

    bool whole() const { return m_offset == m_text.size(); }

    bool null() override { return value("null"); }
    bool boolean(bool value) override { return this->value(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return this->value(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return this->value(std::to_string(value)); }
    bool number_float(number_float_t value, string_t const&) override { return this->value(float_text(value)); }
    bool string(string_t& value) override { return this->value(string_text(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override
    {
        if (!separate())
            return false;
        m_levels.push_back({true, true, {}});
        return expect("{");
    }
    bool key(string_t& value) override
    {
        auto& level = m_levels.back();
        if (!level.first && value <= level.last_key)
            return false;
        if (!expect(level.first ? "" : ","))
            return false;
        level.first = false;
        level.last_key = value;
        return expect(string_text(value)) && expect(":");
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
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override { return false; }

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
        if (m_levels.empty())
            return true;
        auto& level = m_levels.back();
        if (level.object)
            return true;
        bool first = std::exchange(level.first, false);
        return expect(first ? "" : ",");
    }
    bool value(std::string_view token) { return separate() && expect(token); }
    bool close(std::string_view token)
    {
        m_levels.pop_back();
        return expect(token);
    }

    std::string_view m_text;
    size_t m_offset = 0;
    std::vector<Level> m_levels;
};

// Text in pieces: small ones are merged, up to a piece of a megabyte (so no
// piece holds much room it does not use), large ones moved, never copied.
class Rope {
public:
    static constexpr size_t small = 64 * 1024;
    static constexpr size_t piece_limit = 1024 * 1024;

    void append(std::string_view bytes)
    {
        if (!m_open || (!m_pieces.back().empty() && m_pieces.back().size() + bytes.size() > piece_limit)) {
            m_pieces.emplace_back();
            m_open = true;
        }
        m_pieces.back() += bytes;
        m_size += bytes.size();
    }
    void append(Rope&& other)
    {
        if (other.m_size < small) {
            for (auto const& piece : other.m_pieces)
                append(piece);
            return;
        }
        for (auto& piece : other.m_pieces)
            m_pieces.push_back(std::move(piece));
        m_size += other.m_size;
        m_open = false;
    }
    // One string, each piece freed once it is copied.
    std::string flatten() &&
    {
        if (m_pieces.size() == 1)
            return std::move(m_pieces.front());
        std::string out;
        out.reserve(m_size);
        for (auto& piece : m_pieces) {
            out += piece;
            std::string().swap(piece);
        }
        return out;
    }

private:
    std::vector<std::string> m_pieces;
    size_t m_size = 0;
    bool m_open = false;
};

// Writes the value as it is read, holding only the members of the objects
// still open (to put them in order) and never the value itself.
class CanonicalWriter final : public Sax {
public:
    Rope result;

    bool null() override { return value("null"); }
    bool boolean(bool value) override { return this->value(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return this->value(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return this->value(std::to_string(value)); }
    bool number_float(number_float_t value, string_t const&) override { return this->value(float_text(value)); }
    bool string(string_t& value) override { return this->value(string_text(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override
    {
        m_levels.emplace_back();
        m_levels.back().object = true;
        return true;
    }
    bool key(string_t& value) override
    {
        m_levels.back().members.push_back({std::move(value), {}});
        return true;
    }
    bool end_object() override
    {
        auto members = std::move(m_levels.back().members);
        m_levels.pop_back();
        std::stable_sort(members.begin(), members.end(), [](auto const& a, auto const& b) { return a.key < b.key; });
        Rope text;
        text.append("{");
        bool first = true;
        for (size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i + 1].key == members[i].key)
                continue;   // a key given again: the last one holds
            text.append(first ? "" : ",");
            first = false;
            text.append(string_text(members[i].key));
            text.append(":");
            text.append(std::move(members[i].value));
        }
        text.append("}");
        return value(std::move(text));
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
        return value(std::move(text));
    }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override { return false; }

private:
    struct Member {
        std::string key;
        Rope value;
    };
    struct Level {
        bool object = false;
        bool first = true;
        Rope array;
        std::vector<Member> members;
    };

    bool value(std::string_view token)
    {
        Rope text;
        text.append(token);
        return value(std::move(text));
    }
    bool value(Rope&& text)
    {
        if (m_levels.empty()) {
            result = std::move(text);
            return true;
        }
        auto& level = m_levels.back();
        if (level.object) {
            level.members.back().value = std::move(text);
        } else {
            if (!std::exchange(level.first, false))
                level.array.append(",");
            level.array.append(std::move(text));
        }
        return true;
    }

    std::vector<Level> m_levels;
};

}

std::optional<std::string> canonical_json_text(std::string text)
{
    if (!json_nesting_within(text))
        return std::nullopt;
    CanonicalCheck check(text);
    if (nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json, false) && check.whole())
        return text;
    CanonicalWriter writer;
    if (!nlohmann::json::sax_parse(text, &writer))
        return std::nullopt;
    std::string().swap(text);
    return std::move(writer.result).flatten();
}

}
