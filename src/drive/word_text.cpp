/*
 * Pulls readable text out of WordprocessingML in a single pass without building a tree. feed() is
 * a state machine over bytes that splits the input into text, entities and tags, and keeps its
 * position in members, so a tag may be cut in two between calls. A finished tag goes through
 * on_tag() to on_element(), which writes breaks and note marks itself and otherwise just moves
 * counters for open text elements, fallbacks and fields. Characters are kept or dropped by what
 * keeping() reads from those counters, so the order of tags in the input decides everything.
 * word_text() wraps this for XML that is already whole in memory.
 */
#include "drive/word_text.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace qj {

namespace {

// Tags are kept up to this many bytes: the names and the few attributes read
// come first, and the root's namespace declarations fit.
constexpr size_t tag_capacity = 16 << 10;
// Fields nest a few levels in real documents; deeper ones are only counted.
constexpr size_t tracked_fields = 64;
// Counts the ampersand. The longest entity known to feed() is "&quot;" with 6 bytes, so a stray
// "&" in text holds back a few bytes at most.
constexpr size_t longest_entity = 8;

// Documents choose their own prefixes, so elements are recognised by these names. The first
// belongs to the transitional form of the standard, the second to the strict one; the math names
// below come in the same pair.
constexpr std::array<std::string_view, 2> word_namespaces {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
};
constexpr std::array<std::string_view, 2> math_namespaces {
    "http://schemas.openxmlformats.org/officeDocument/2006/math",
    "http://purl.oclc.org/ooxml/officeDocument/math",
};
// The namespace of the Fallback element, whose content repeats in an older form what its sibling
// already says.
constexpr std::string_view compatibility_namespace = "http://schemas.openxmlformats.org/markup-compatibility/2006";

bool is_space(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

// "w:tab" gives "tab"; a name without a colon is returned whole.
std::string_view local_name(std::string_view name)
{
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Calls `visit(name, value)` for each attribute of the tag text after its name.
template<typename Visit>
void for_each_attribute(std::string_view tag, Visit&& visit)
{
    // Steps over the element's own name first. A slash ends it too, as in "w:br/".
    size_t index = 0;
    while (index < tag.size() && !is_space(tag[index]) && tag[index] != '/')
        ++index;
    while (index < tag.size()) {
        while (index < tag.size() && (is_space(tag[index]) || tag[index] == '/'))
            ++index;
        auto name_start = index;
        while (index < tag.size() && tag[index] != '=' && !is_space(tag[index]))
            ++index;
        auto name = tag.substr(name_start, index - name_start);
        while (index < tag.size() && is_space(tag[index]))
            ++index;
        // A malformed attribute ends the walk; those before it have been visited already.
        if (index >= tag.size() || tag[index] != '=')
            return;
        ++index;
        while (index < tag.size() && is_space(tag[index]))
            ++index;
        if (index >= tag.size() || (tag[index] != '"' && tag[index] != '\''))
            return;
        char quote = tag[index++];
        // Looks for the same quote that opened the value, so the other kind may stand inside it. A
        // tag cut off at tag_capacity can end within a value, and that last attribute is then not
        // reported.
        auto end = tag.find(quote, index);
        if (end == std::string_view::npos)
            return;
        visit(name, tag.substr(index, end - index));
        index = end + 1;
    }
}

// Matches with whatever prefix is used and takes the first value that is not empty. A missing
// attribute and an empty one both give an empty view. The result points into `tag` and lasts no
// longer than its bytes.
std::string_view attribute(std::string_view tag, std::string_view local)
{
    std::string_view found;
    for_each_attribute(tag, [&](std::string_view name, std::string_view value) {
        if (found.empty() && local_name(name) == local)
            found = value;
    });
    return found;
}

// Takes the largest numeral that fits until nothing is left. The pairs such as "iv" must stand in
// the table in order of size: 14 gives "x", then "iv". Zero gives an empty string.
std::string roman(unsigned number)
{
    static constexpr std::array<std::pair<unsigned, std::string_view>, 13> numerals {{
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"},
    }};
    std::string text;
    for (auto [value, numeral] : numerals)
        for (; number >= value; number -= value)
            text += numeral;
    return text;
}

}

// Text is appended to the caller's string, which has to outlive the scanner.
WordTextScanner::WordTextScanner(std::string& text, size_t limit, WordPart part)
    : m_text(text), m_limit(limit), m_part(part)
{
}

// Characters count as text inside an open text element, unless they are in a fallback, in a
// separator note or in the instruction part of a field.
bool WordTextScanner::keeping() const
{
    return m_text_elements > 0 && m_fallbacks == 0 && !m_in_separator && m_instructions == 0;
}

void WordTextScanner::emit(std::string_view characters)
{
    // The space owed after a note's mark waits for the first characters to arrive: "1" and "See"
    // become "1 See", while " See" or a line break brings its own gap and gets no second one.
    if (m_space_after_mark && !characters.empty()) {
        m_space_after_mark = false;
        if (!is_space(characters[0]))
            m_text += ' ';
    }
    m_text.append(characters);
}

void WordTextScanner::on_characters(std::string_view characters)
{
    if (keeping())
        emit(characters);
}

// An element without a prefix has an empty one here, which matches when the root declared that
// namespace as the default.
WordTextScanner::Space WordTextScanner::space_of(std::string_view prefix) const
{
    if (prefix == m_word_prefix)
        return Space::Word;
    if (prefix == m_math_prefix)
        return Space::Math;
    if (prefix == m_compatibility_prefix)
        return Space::Compatibility;
    return Space::Other;
}

// Runs for the root element alone, so a prefix declared further down is not learned. If two
// prefixes name the same namespace, the later one wins.
void WordTextScanner::learn_namespaces()
{
    for_each_attribute(m_tag, [&](std::string_view name, std::string_view value) {
        if (name != "xmlns" && !name.starts_with("xmlns:"))
            return;
        auto prefix = name == "xmlns" ? std::string_view() : name.substr(6);
        if (std::find(word_namespaces.begin(), word_namespaces.end(), value) != word_namespaces.end())
            m_word_prefix = prefix;
        else if (std::find(math_namespaces.begin(), math_namespaces.end(), value) != math_namespaces.end())
            m_math_prefix = prefix;
        else if (value == compatibility_namespace)
            m_compatibility_prefix = prefix;
    });
}

void WordTextScanner::on_tag()
{
    std::string_view tag = m_tag;
    if (tag.empty() || tag[0] == '!')
        return;   // a declaration such as a DOCTYPE
    bool closing = tag[0] == '/';
    if (closing)
        tag.remove_prefix(1);
    // find_first_of gives npos for a bare name such as "w:p", which min turns into the length of
    // the tag.
    auto name_end = std::min(tag.find_first_of(" \t\r\n/"), tag.size());
    auto name = tag.substr(0, name_end);
    if (!closing && !m_root_seen) {
        m_root_seen = true;
        learn_namespaces();
    }
    auto colon = name.find(':');
    auto prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    // A self-closing tag is reported as opening and closing at once, so "<w:p/>" still ends a
    // paragraph and the counters come out even.
    on_element(space_of(prefix), local_name(name), !closing, closing || m_self_closing);
}

void WordTextScanner::on_element(Space space, std::string_view name, bool opening, bool closing)
{
    // A closing tag without an opening one is ignored; a negative count would hide the text of the
    // next element.
    auto count = [&](int& open) {
        if (opening)
            ++open;
        if (closing && open > 0)
            --open;
    };
    if (space == Space::Compatibility) {
        if (name == "Fallback")
            count(m_fallbacks);
        return;
    }
    // Formulas keep their characters in a text element of their own namespace. It shares the
    // counter with Word's, so keeping() needs no second case.
    if (space == Space::Math) {
        if (name == "t")
            count(m_text_elements);
        return;
    }
    if (space != Space::Word)
        return;

    // Leaves out m_instructions, because the end of a paragraph breaks the line even inside a
    // field's instructions; the other elements test it themselves.
    bool shown = m_fallbacks == 0 && !m_in_separator;
    if (name == "t" || name == "delText") {
        // Text deleted under change tracking is kept like the rest.
        count(m_text_elements);
    } else if (name == "r") {
        count(m_runs);
    } else if (name == "p") {
        if (closing && shown)
            emit("\n");
    } else if (name == "tab" || name == "ptab") {
        // A tab element outside a run is a tab stop of the paragraph's style.
        if (opening && m_runs > 0 && shown && m_instructions == 0)
            emit("\t");
    } else if (name == "br" || name == "cr") {
        if (opening && shown && m_instructions == 0)
            emit("\n");
    } else if (name == "noBreakHyphen") {
        if (opening && shown && m_instructions == 0)
            emit("-");
    } else if (name == "fldChar" && opening) {
        // A field runs from begin through its instructions to separate, then through its result to
        // end. m_fields holds true for a field still in its instructions, and m_instructions
        // counts those. With B nested in A's instructions, begin, begin, separate, end, separate
        // gives 1, 2, 1, 1, 0: B's result stays hidden, A's is shown.
        auto type = attribute(m_tag, "fldCharType");
        if (type == "begin") {
            if (m_fields.size() < tracked_fields) {
                m_fields.push_back(true);
                ++m_instructions;
            } else {
                // Such a field leaves m_instructions alone, so its text is shown or hidden as the
                // tracked fields around it say.
                ++m_deep_fields;
            }
        } else if (type == "separate") {
            // While an untracked field is open, this mark belongs to it and not to the top of the
            // stack.
            if (m_deep_fields == 0 && !m_fields.empty() && m_fields.back()) {
                m_fields.back() = false;
                --m_instructions;
            }
        } else if (type == "end") {
            // The innermost field ends first, so the untracked ones are counted down before the
            // stack is touched.
            if (m_deep_fields > 0) {
                --m_deep_fields;
            } else if (!m_fields.empty()) {
                // A field may end without a separate mark and so without a result; its count is
                // then still to be taken back.
                if (m_fields.back())
                    --m_instructions;
                m_fields.pop_back();
            }
        }
    } else if (name == "footnoteReference" || name == "endnoteReference") {
        // A custom mark is the run's own text that follows.
        if (opening && shown && m_instructions == 0 && attribute(m_tag, "customMarkFollows") != "1" &&
            attribute(m_tag, "customMarkFollows") != "true")
            emit(name == "footnoteReference" ? std::to_string(++m_footnote_marks) : roman(++m_endnote_marks));
    } else if (name == "footnoteRef" || name == "endnoteRef") {
        // A note starts with its mark, then the note's text after a space.
        if (opening && shown && m_part == WordPart::Notes) {
            // m_notes was raised when this note opened, so the first note gets "1" or "i".
            emit(name == "footnoteRef" ? std::to_string(m_notes) : roman(m_notes));
            m_space_after_mark = true;
        }
    } else if (m_part == WordPart::Notes && (name == "footnote" || name == "endnote")) {
        if (opening) {
            auto type = attribute(m_tag, "type");
            // These notes hold the rule drawn above the notes or a notice of continuation. They
            // get no number, and their content is dropped until the closing tag.
            m_in_separator = type == "separator" || type == "continuationSeparator" || type == "continuationNotice";
            if (!m_in_separator)
                ++m_notes;
            // Puts a blank line between notes: one break if the last paragraph already ended its
            // line, two if not. The first note of an empty text gets none.
            if (!m_in_separator && !m_text.empty()) {
                if (m_text.back() != '\n')
                    emit("\n");
                emit("\n");
            }
        }
        if (closing)
            m_in_separator = false;
    }
}

// May be called again with the next piece, since the open tag, quote or entity is remembered. It
// stops reading once full() holds, and the rest of `bytes` is passed over.
void WordTextScanner::feed(std::string_view bytes)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> entities {{
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"},
    }};
    size_t index = 0;
    while (index < bytes.size() && !full()) {
        char const* data = bytes.data() + index;
        size_t left = bytes.size() - index;
        switch (m_state) {
        case State::Content: {
            auto const* open = static_cast<char const*>(std::memchr(data, '<', left));
            size_t run = open ? static_cast<size_t>(open - data) : left;
            // Entities are looked for just in text that is kept; elsewhere the whole run is
            // skipped at the speed of memchr.
            if (keeping()) {
                auto const* ampersand = static_cast<char const*>(std::memchr(data, '&', run));
                if (ampersand) {
                    run = static_cast<size_t>(ampersand - data);
                    emit({data, run});
                    m_entity.assign(1, '&');
                    m_state = State::Entity;
                    index += run + 1;
                    break;
                }
                emit({data, run});
            }
            index += run;
            if (open) {
                // A new tag starts clean. The "<" itself is not stored, so m_tag begins with the
                // name, "/", "!" or "?".
                m_tag.clear();
                m_quote = 0;
                m_self_closing = false;
                m_state = State::Tag;
                ++index;
            }
            break;
        }
        case State::Entity: {
            char character = *data;
            if (character == '<' || m_entity.size() >= longest_entity) {
                // Not one of ours: left as it stands, and the byte read again.
                on_characters(m_entity);
                m_state = State::Content;
                break;
            }
            m_entity += character;
            ++index;
            if (character == ';') {
                auto entity = std::find_if(entities.begin(), entities.end(),
                                           [&](auto const& known) { return known.first == m_entity; });
                // An unknown entity stays in the text as written, ampersand and semicolon
                // included.
                on_characters(entity != entities.end() ? entity->second : std::string_view(m_entity));
                m_state = State::Content;
            }
            break;
        }
        case State::Tag: {
            // Most bytes of a document are inside tags: runs between the
            // characters that matter are taken at once.
            bool declaration = !m_tag.empty() && m_tag[0] == '!' && m_tag.size() < 8;
            size_t taken = 0;
            bool ended = false;
            while (taken < left) {
                char character = data[taken];
                // A ">" inside a quoted value does not end the tag, so the scan jumps to the
                // closing quote, or to the end of this piece if the quote is still to come.
                if (m_quote) {
                    auto const* quote = static_cast<char const*>(std::memchr(data + taken, m_quote, left - taken));
                    if (!quote) {
                        taken = left;
                        break;
                    }
                    taken = static_cast<size_t>(quote - data) + 1;
                    m_quote = 0;
                    continue;
                }
                if (character == '>') {
                    ended = true;
                    break;
                }
                if (character == '"' || character == '\'') {
                    m_quote = character;
                    m_self_closing = false;
                } else if (!is_space(character)) {
                    // Ends up true when the last character before ">" other than spaces is a
                    // slash. One inside a quoted value does not count.
                    m_self_closing = character == '/';
                }
                ++taken;
                // A comment, a section or an instruction is known by its first bytes.
                if (m_tag.empty() || declaration)
                    break;
            }
            // Bytes beyond the capacity are dropped but still scanned, so the end of an overlong
            // tag and its closing slash are found all the same.
            if (m_tag.size() < tag_capacity)
                m_tag.append(data, std::min(taken, tag_capacity - m_tag.size()));
            index += taken;
            if (ended) {
                ++index;
                on_tag();
                m_state = State::Content;
            } else if (m_tag == "!--") {
                // The comparison works because the first bytes of a declaration are added one at a
                // time; a longer run would carry m_tag past "!--" before it was looked at.
                m_state = State::Comment;
                m_close_matched = 0;
            } else if (m_tag == "![CDATA[") {
                m_state = State::CData;
                m_close_matched = 0;
            } else if (m_tag == "?") {
                m_state = State::Instruction;
                m_close_matched = 0;
            }
            break;
        }
        case State::Comment:
        case State::Instruction: {
            // Up to "-->" or "?>".
            size_t needed = m_state == State::Comment ? 2 : 1;
            char mark = m_state == State::Comment ? '-' : '?';
            char character = *data;
            ++index;
            // The count stops at `needed`, so extra marks do no harm: "--->" closes a comment as
            // "-->" does.
            if (character == '>' && m_close_matched == needed)
                m_state = State::Content;
            else if (character == mark)
                m_close_matched = std::min(m_close_matched + 1, needed);
            else
                m_close_matched = 0;
            break;
        }
        case State::CData: {
            // Up to "]]>"; the brackets of a run that does not close are text.
            char character = *data;
            ++index;
            if (character == '>' && m_close_matched == 2) {
                m_state = State::Content;
            } else if (character == ']') {
                // With two brackets held back, a third shows that the first was text: "]]]>" puts
                // out one "]" and then closes.
                if (m_close_matched == 2)
                    on_characters("]");
                else
                    ++m_close_matched;
            } else {
                // The held brackets come before the character that broke the run: "]a" gives "]"
                // and then "a". An ampersand here is plain text and is not decoded.
                on_characters(std::string_view("]]", m_close_matched));
                m_close_matched = 0;
                on_characters({&character, 1});
            }
            break;
        }
        }
    }
}

std::string word_text(std::string_view xml, WordPart part)
{
    std::string text;
    // The limit is larger than a string can grow, so the whole input is read. A tag or entity left
    // open at its end adds nothing to the text.
    WordTextScanner scanner(text, std::string::npos - 1, part);
    scanner.feed(xml);
    return text;
}

}
