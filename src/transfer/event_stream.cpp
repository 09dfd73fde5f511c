/*
 * Turns the raw bytes of a server-sent event body into named events with JSON or text data. feed
 * holds back a character cut by the end of a piece, repairs the rest to valid UTF-8, appends it to
 * the pending text and hands each finished block to parse_event_block; what follows the last blank
 * line stays for the next call. Pieces must therefore be fed in order, with one parser per stream.
 * Text left without a closing blank line never becomes an event.
 */
#include "transfer/event_stream.hpp"

#include "drive/utf8.hpp"
#include "framework/json_input.hpp"
#include "transfer/text.hpp"

#include <cstdint>
#include <optional>

namespace qj {

namespace {

constexpr std::string_view block_end = "\n\n";

// Unicode White_Space.
bool is_white_space(uint32_t code_point)
{
    return (code_point >= 0x09 && code_point <= 0x0D) || code_point == 0x20 || code_point == 0x85 ||
           code_point == 0xA0 || code_point == 0x1680 || (code_point >= 0x2000 && code_point <= 0x200A) ||
           code_point == 0x2028 || code_point == 0x2029 || code_point == 0x202F || code_point == 0x205F ||
           code_point == 0x3000;
}

// The code point of the well-formed character at `index` of valid UTF-8 text.
uint32_t code_point_at(std::string_view text, size_t index, size_t& length)
{
    auto byte = static_cast<uint8_t>(text[index]);
    if (byte < 0x80) {
        length = 1;
        return byte;
    }
    length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    if (index + length > text.size()) {
        length = 1;
        return 0xFFFD;   // not whole: never white space
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // E2 80 83 gives 0x2, then 0x80, then 0x2003, an em space that gets trimmed.
    uint32_t code_point = byte & (0x7F >> length);
    for (size_t offset = 1; offset < length; ++offset)
        code_point = (code_point << 6) | (static_cast<uint8_t>(text[index + offset]) & 0x3F);
    return code_point;
}

std::string_view trim_white_space(std::string_view text)
{
    size_t begin = 0;
    while (begin < text.size()) {
        size_t length = 0;
        if (!is_white_space(code_point_at(text, begin, length)))
            break;
        begin += length;
    }
    size_t end = text.size();
    while (end > begin) {
        // Steps back over continuation bytes (10xxxxxx) to the lead byte, so that a character of
        // several bytes is tested and dropped whole.
        size_t start = end - 1;
        while (start > begin && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80)
            --start;
        size_t length = 0;
        if (!is_white_space(code_point_at(text, start, length)))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

nlohmann::json data_value(std::string const& text)
{
    // The JSON reader would skip a byte-order mark; as data it is text.
    if (text.starts_with("\xEF\xBB\xBF"))
        return text;
    auto value = parse_outside_json(text);
    if (value.is_discarded())
        return text;
    return value;
}

}

StreamEvent parse_event_block(std::string_view block)
{
    StreamEvent event {"message", nullptr};
    std::string data;
    while (!block.empty()) {
        auto line_end = block.find('\n');
        std::string_view line = block.substr(0, line_end);
        block = line_end == std::string_view::npos ? std::string_view() : block.substr(line_end + 1);
        if (line_end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.starts_with("event: ")) {
            event.event = std::string(trim_white_space(line.substr(7)));
        } else if (line.starts_with("data: ")) {
            if (!data.empty())
                data.push_back('\n');
            data.append(line.substr(6));
        }
    }
    event.data = data_value(data);
    return event;
}

Result<void> EventStreamParser::feed(std::string_view piece, std::vector<StreamEvent>& events)
{
    std::string bytes = std::move(m_incomplete_character);
    bytes.append(piece);
    size_t tail = incomplete_utf8_tail(bytes);
    m_incomplete_character = bytes.substr(bytes.size() - tail);
    m_pending += to_valid_utf8(std::string_view(bytes).substr(0, bytes.size() - tail));

    // With "data: x\n" already searched, m_searched is 8 and the search resumes at 7; a piece "\n"
    // then completes the pair at 7 and the block ends at 9.
    size_t block_start = 0;
    // A "\n" at the end of what was searched may pair with one that just came.
    size_t search_from = m_searched > 0 ? m_searched - 1 : 0;
    for (;;) {
        auto found = m_pending.find(block_end, search_from);
        if (found == std::string::npos)
            break;
        size_t next = found + block_end.size();
        events.push_back(parse_event_block(std::string_view(m_pending).substr(block_start, next - block_start)));
        block_start = next;
        search_from = next;
    }
    // Erased once, after the loop, because the offsets and the views passed to parse_event_block
    // refer to the text as it stood.
    m_pending.erase(0, block_start);
    m_searched = m_pending.size();
    // Checked after the finished blocks are gone, so a large piece made of many short events
    // passes; a remainder of exactly the limit is still allowed.
    if (m_pending.size() > m_pending_limit)
        return unexpected(app_error("bad_response", "The server sent an event too large to pass on."));
    return Ok {};
}

}
