#pragma once

// The text of WordprocessingML read in pieces: a scanner that keeps only what
// a reader of the document sees, so that a document part of any size is read
// with a few kilobytes of state beyond the text it keeps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qj {

enum class WordPart { Document, Notes };

class WordTextScanner {
public:
    // Appends to `text` until it holds more than `limit` bytes. A Notes part
    // (footnotes or endnotes) starts each note after a blank line and leaves
    // out the separator notes.
    WordTextScanner(std::string& text, size_t limit, WordPart part = WordPart::Document);

    // The next bytes of the part, in any split.
    void feed(std::string_view bytes);
    // True once the text went past the limit; what follows is not read.
    bool full() const { return m_text.size() > m_limit; }

private:
    enum class State { Content, Entity, Tag, Comment, CData, Instruction };
    enum class Space { Word, Math, Compatibility, Other };

    void on_tag();
    void on_element(Space space, std::string_view name, bool opening, bool closing);
    void on_characters(std::string_view characters);
    void emit(std::string_view characters);
    bool keeping() const;
    Space space_of(std::string_view prefix) const;
    void learn_namespaces();

    std::string& m_text;
    size_t m_limit;
    WordPart m_part;
    State m_state = State::Content;
    std::string m_tag;            // the current tag, its first bytes only
    std::string m_entity;         // an entity reference begun in the last piece
    char m_quote = 0;             // the quote of an attribute value inside a tag
    bool m_self_closing = false;  // the tag so far ends in "/"
    size_t m_close_matched = 0;   // how much of a comment's or section's closing is seen
    bool m_root_seen = false;
    std::string m_word_prefix = "w";
    std::string m_math_prefix = "m";
    std::string m_compatibility_prefix = "mc";

    // Where the scanner is, as counts of open elements of interest.
    int m_text_elements = 0;      // w:t, w:delText, m:t: their characters are text
    int m_runs = 0;
    int m_fallbacks = 0;          // mc:Fallback repeats its mc:Choice
    bool m_in_separator = false;  // a separator note
    std::vector<bool> m_fields;   // per open complex field: still in its instruction
    size_t m_deep_fields = 0;     // fields nested beyond what is tracked
    size_t m_instructions = 0;    // how many of the tracked fields are in their instruction
    // Reference marks are numbered in order: footnotes 1, 2, 3, endnotes i, ii, iii.
    unsigned m_footnote_marks = 0;
    unsigned m_endnote_marks = 0;
    unsigned m_notes = 0;         // notes of a Notes part so far, separators left out
    bool m_space_after_mark = false;
};

// A whole part at once (for tests and small parts).
std::string word_text(std::string_view xml, WordPart part = WordPart::Document);

}
