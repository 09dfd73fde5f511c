#pragma once

// Cutting a server-sent event body into events as the pieces arrive. A block
// ends at the first "\n\n"; its "event: " line names it ("message" when none)
// and its "data: " lines, joined by line feeds, are its data: one JSON value
// when they read as one, else the text itself.

#include "framework/app_error.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qj {

struct StreamEvent {
    std::string event;
    nlohmann::json data;

    bool operator==(StreamEvent const&) const = default;
};

// One block of UTF-8 text, its closing blank line included or not.
StreamEvent parse_event_block(std::string_view block);

class EventStreamParser {
public:
    // The assistant's longest answers are far below this; a server that never
    // ends a block cannot make the relay hold more.
    static constexpr size_t default_pending_limit = 16 * 1024 * 1024;

    explicit EventStreamParser(size_t pending_limit = default_pending_limit) : m_pending_limit(pending_limit) {}

    // Takes the next piece of the body and appends the events of the blocks
    // that ended in it to `events`, in order. Bytes that are not UTF-8 become
    // U+FFFD, but a character cut in two by the end of the piece waits for the
    // next one. Fails with "bad_response" once the unfinished block outgrows
    // the limit (the events of the blocks before it are appended all the same).
    [[nodiscard]] Result<void> feed(std::string_view piece, std::vector<StreamEvent>& events);

    // What has arrived but not yet ended a block.
    size_t pending_size() const { return m_pending.size(); }

private:
    std::string m_pending;
    std::string m_incomplete_character;   // at most three bytes
    size_t m_searched = 0;                // bytes of m_pending known to hold no "\n\n"
    size_t m_pending_limit;
};

}
