#include "framework/answer_head.hpp"

#include <vector>

namespace qj {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_literal_char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == 'E' || c == '+' || c == '-' || c == '.';
}

// Reads a text backwards; `at()` is one past the last byte still to read.
class Backwards {
public:
    Backwards(std::string_view json) : m_json(json), m_at(json.size()) {}

    size_t at() const { return m_at; }
    void skip_space()
    {
        while (m_at > 0 && is_space(m_json[m_at - 1]))
            --m_at;
    }
    // The byte before the position, or 0 at the start.
    char peek() const { return m_at > 0 ? m_json[m_at - 1] : '\0'; }
    bool take(char c)
    {
        skip_space();
        if (peek() != c)
            return false;
        --m_at;
        return true;
    }
    // A text ending at the position, its quotes included: its opening quote is
    // the nearest quote before the closing one that no backslash escapes (an
    // even run of backslashes before a quote escapes only themselves).
    bool take_text()
    {
        if (peek() != '"')
            return false;
        for (size_t i = m_at - 1; i > 0; --i) {
            if (m_json[i - 1] != '"')
                continue;
            size_t backslashes = 0;
            while (i - 1 > backslashes && m_json[i - 2 - backslashes] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0) {
                m_at = i - 1;
                return true;
            }
        }
        return false;
    }
    // A number, true, false or null ending at the position.
    bool take_literal()
    {
        size_t end = m_at;
        while (m_at > 0 && is_literal_char(m_json[m_at - 1]))
            --m_at;
        return m_at < end;
    }

private:
    std::string_view m_json;
    size_t m_at;
};

}

std::optional<std::string> answer_head(std::string_view json, size_t limit)
{
    Backwards read(json);
    if (!read.take('}'))
        return std::nullopt;
    // Each member as it stands in the text, last first.
    std::vector<std::string_view> members;
    size_t length = 0;
    for (;;) {
        read.skip_space();
        if (read.peek() == '{')
            break;
        size_t end = read.at();
        if (!(read.peek() == '"' ? read.take_text() : read.take_literal()))
            break;   // an array or an object: the plain members end here
        if (!read.take(':'))
            return std::nullopt;
        read.skip_space();
        if (!read.take_text())
            return std::nullopt;
        auto member = json.substr(read.at(), end - read.at());
        if (length + member.size() + 1 > limit)
            break;
        // Whatever comes before a member is a comma or the object's opening brace.
        read.skip_space();
        if (read.peek() != ',' && read.peek() != '{')
            return std::nullopt;
        members.push_back(member);
        length += member.size() + 1;
        if (!read.take(','))
            break;
    }
    if (members.empty())
        return std::nullopt;
    std::string head = "{";
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
        if (head.size() > 1)
            head += ',';
        head += *member;
    }
    head += '}';
    return head;
}

}
