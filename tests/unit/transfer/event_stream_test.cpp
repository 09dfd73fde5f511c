/*
 * Drives the event stream parser over tables of inputs, from the inside out: one finished block
 * through parse_event_block, whole bodies through EventStreamParser::feed, and the count of
 * trailing bytes that may still grow into a UTF-8 character. The parser keeps an unfinished block
 * between feeds and appends finished events to the caller's vector, so the split tests cut each
 * body at every offset and demand equal results. The last parser tests look at what stays pending:
 * its size limit, and that finished blocks are dropped from it.
 */
#include "transfer/event_stream.hpp"
#include "transfer/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qj {

// Googletest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
// StreamEvent and outside the unnamed one below.
void PrintTo(StreamEvent const& event, std::ostream* out)
{
    *out << "{" << event.event << ", " << event.data.dump() << "}";
}

namespace {

using nlohmann::json;

StreamEvent event(std::string name, json data)
{
    return StreamEvent {std::move(name), std::move(data)};
}

// Feeds the body cut at every given offset and answers every event.
std::vector<StreamEvent> events_of(std::string const& body, std::vector<size_t> cuts)
{
    // One parser serves all the pieces, since the state it carries from feed to feed is what is
    // under test. The cuts must be ascending offsets within the body.
    EventStreamParser parser;
    std::vector<StreamEvent> events;
    size_t start = 0;
    // The body's end is the last cut, so the remainder is fed too: a 10-byte body with cuts {4}
    // goes in as bytes 0-3 and 4-9, and with no cuts as one piece.
    cuts.push_back(body.size());
    for (size_t cut : cuts) {
        EXPECT_TRUE(parser.feed(std::string_view(body).substr(start, cut - start), events));
        start = cut;
    }
    return events;
}

// The name becomes part of the test's name, where googletest takes only letters, digits and
// underscores.
struct BlockCase {
    char const* name;
    std::string block;
    StreamEvent expected;
};

class EventBlock : public ::testing::TestWithParam<BlockCase> {
};

TEST_P(EventBlock, ReadsNameAndData)
{
    EXPECT_EQ(parse_event_block(GetParam().block), GetParam().expected);
}

// Data lines are joined with a line feed before JSON is tried, so "[1," and "2]" make an array
// while "1" and "2" make the text "1\n2". A block without a name is a "message", one without data
// carries "". A field counts only with a blank after its colon. The byte order mark row matters
// because nlohmann's parser skips such a mark and would read the number 1. Literals are split
// after some hex escapes because a following hex digit would join the escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, EventBlock,
    ::testing::Values(
        BlockCase {"named_json", "event: answer\ndata: [1,2]\n\n", event("answer", json::array({1, 2}))},
        BlockCase {"text", "data: hello\n\n", event("message", "hello")},
        BlockCase {"number", "data: 42\n\n", event("message", 42)},
        BlockCase {"boolean", "data: true\n\n", event("message", true)},
        BlockCase {"lines_join_to_json", "data: [1,\ndata: 2]\n\n", event("message", json::array({1, 2}))},
        BlockCase {"lines_join_to_text", "data: 1\ndata: 2\n\n", event("message", "1\n2")},
        BlockCase {"empty_first_line_adds_nothing", "data: \ndata: x\n\n", event("message", "x")},
        BlockCase {"empty_last_line_adds_a_line_feed", "data: x\ndata: \n\n", event("message", "x\n")},
        BlockCase {"data_keeps_extra_blank", "data:  x\n\n", event("message", " x")},
        BlockCase {"name_is_trimmed", "event:  answer \n\n", event("answer", "")},
        BlockCase {"name_trims_unicode_space", "event: \xE3\x80\x80" "answer\xC2\xA0\n\n", event("answer", "")},
        BlockCase {"later_name_wins", "event: a\nevent: b\n\n", event("b", "")},
        BlockCase {"empty_name", "event: \n\n", event("", "")},
        BlockCase {"crlf_lines", "event: x\r\ndata: y\r\n\n", event("x", "y")},
        BlockCase {"lone_cr_stays", "data: a\rb\n\n", event("message", "a\rb")},
        BlockCase {"field_without_blank_ignored", "data:x\n\n", event("message", "")},
        BlockCase {"comment_ignored", ": keep-alive\n\n", event("message", "")},
        BlockCase {"other_fields_ignored", "id: 7\nretry: 10\n data: x\nEvent: y\n\n", event("message", "")},
        BlockCase {"end_and_error_are_plain_names", "event: end\ndata: {\"a\":1}\n\n", event("end", json {{"a", 1}})},
        BlockCase {"byte_order_mark_is_text", "data: \xEF\xBB\xBF" "1\n\n", event("message", "\xEF\xBB\xBF" "1")},
        BlockCase {"json_with_spaces", "data:  {\"a\": [true]}  \n\n", event("message", json {{"a", {true}}})}),
    [](auto const& info) { return std::string(info.param.name); });

struct SplitCase {
    char const* name;
    std::string body;
    std::vector<StreamEvent> expected;
};

class EventStreamSplits : public ::testing::TestWithParam<SplitCase> {
};

// Wherever the reads cut the body, the same events come out.
TEST_P(EventStreamSplits, AnySplitGivesTheSameEvents)
{
    auto const& body = GetParam().body;
    EXPECT_EQ(events_of(body, {}), GetParam().expected) << "in one piece";
    // Starting at 1 and stopping before the size leaves both pieces non-empty. The cuts also fall
    // inside multi-byte characters and between the two line feeds that end a block.
    for (size_t cut = 1; cut < body.size(); ++cut)
        EXPECT_EQ(events_of(body, {cut}), GetParam().expected) << "cut at " << cut;
    std::vector<size_t> every_byte;
    for (size_t cut = 1; cut < body.size(); ++cut)
        every_byte.push_back(cut);
    EXPECT_EQ(events_of(body, every_byte), GetParam().expected) << "byte by byte";
}

// Only two adjacent line feeds end a block: "\r\n\r\n" has a carriage return between them, so that
// body yields nothing. Four line feeds after "data: 1" are two block ends, the second closing an
// empty block. An unfinished block is never reported. In the last row \xFF and the truncated pair
// \xE2\x82 each become one replacement character, even when a cut parts the pair.
INSTANTIATE_TEST_SUITE_P(
    Bodies, EventStreamSplits,
    ::testing::Values(
        SplitCase {"two_blocks",
                   "event: status\ndata: {\"step\":1}\n\nevent: answer\ndata: done\n\n",
                   {event("status", json {{"step", 1}}), event("answer", "done")}},
        SplitCase {"accented_text_survives_split", "data: Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x93\x84\n\n",
                   {event("message", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x93\x84")}},
        SplitCase {"crlf_lines_with_lf_block_end", "event: x\r\ndata: y\r\n\n", {event("x", "y")}},
        SplitCase {"crlf_block_ends_never_end_a_block", "event: x\r\ndata: y\r\n\r\ndata: z\r\n\r\n", {}},
        SplitCase {"no_final_blank_line", "data: 1\n\ndata: 2\n", {event("message", 1)}},
        SplitCase {"extra_line_feeds_make_an_empty_block", "data: 1\n\n\n\n",
                   {event("message", 1), event("message", "")}},
        SplitCase {"plain_json_without_blank_line", "{\"answer\": 1}", {}},
        SplitCase {"invalid_bytes_become_replacement", "data: a\xFF" "b\xE2\x82" "c\n\n",
                   {event("message", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c")}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(EventStreamParser, RefusesAnUnfinishedBlockPastItsLimit)
{
    // The limit covers what is left after finished blocks are taken out: the first feed is 73
    // bytes, over 64, but only its 60 x's stay pending.
    EventStreamParser parser(64);
    std::vector<StreamEvent> events;
    ASSERT_TRUE(parser.feed("data: first\n\n" + std::string(60, 'x'), events));
    EXPECT_EQ(events, std::vector<StreamEvent> {event("message", "first")});

    events.clear();
    // The block completed here is 70 characters long, past the limit, yet accepted because its end
    // arrives in the same piece. It has no known field and still counts as one event.
    auto fed = parser.feed(std::string(10, 'y') + "\n\ndata: never", events);
    ASSERT_TRUE(fed) << "the block ended in this piece, so nothing is left over";
    EXPECT_EQ(events.size(), 1u);

    // The 11 bytes of "data: never" are pending, so 70 more make 81 without a block end.
    auto overflowed = parser.feed(std::string(70, 'z'), events);
    ASSERT_FALSE(overflowed);
    EXPECT_EQ(overflowed.error().code, "bad_response");
}

TEST(EventStreamParser, KeepsOnlyTheUnfinishedTail)
{
    EventStreamParser parser;
    std::vector<StreamEvent> events;
    ASSERT_TRUE(parser.feed("data: par", events));
    // Each piece finishes the block begun by the one before and opens the next, so the pending
    // text must be back at 9 bytes after 1000 rounds.
    for (int block = 0; block < 1000; ++block)
        ASSERT_TRUE(parser.feed(std::to_string(block) + "\n\ndata: par", events));
    EXPECT_EQ(events.size(), 1000u);
    EXPECT_EQ(events.back(), event("message", "par999"));
    EXPECT_EQ(parser.pending_size(), std::string("data: par").size());
}

// The tail is the number of bytes at the end to hold back until more arrive; 0 means the text can
// be decoded as it is.
struct TailCase {
    std::string bytes;
    size_t tail;
};

class IncompleteTail : public ::testing::TestWithParam<TailCase> {
};

TEST_P(IncompleteTail, KeepsOnlyACharacterThatCanStillBeCompleted)
{
    EXPECT_EQ(incomplete_utf8_tail(GetParam().bytes), GetParam().tail);
}

// \xF0 announces four bytes, so three of them are held back. After \xE0 the next byte must be at
// least \xA0, and after \xED at most \x9F, so those two pairs can't be completed by any further
// byte and waiting for one would be pointless.
INSTANTIATE_TEST_SUITE_P(Bytes, IncompleteTail,
                         ::testing::Values(TailCase {"", 0}, TailCase {"abc", 0}, TailCase {"a\xC3", 1},
                                           TailCase {"a\xC3\xBC", 0}, TailCase {"\xE2\x82", 2},
                                           TailCase {"\xF0\x9F\x93", 3}, TailCase {"\xF0\x9F\x93\x84", 0},
                                           TailCase {"\xE0\x80", 0},   // never a character
                                           TailCase {"\xED\xA0", 0},   // a surrogate
                                           TailCase {"\xFF", 0}, TailCase {"\x82\x82", 0}));

}
}
