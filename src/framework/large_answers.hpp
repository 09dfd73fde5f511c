#pragma once

#include "framework/app_error.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace qj {

// Answers above this size do not travel in the script-message reply, which
// copies and converts a large string slowly, but in shared memory handed to
// the page that asked (framework/shared_answer.hpp). Measured on a page of
// 100 KB: the reply turns it into a script string and copies it on the UI
// thread for about 0.6 ms, where the shared memory's fixed cost (a sealed
// memfd written on the worker, one more message) is about 0.3 ms; below
// some 50 KB the reply is the cheaper of the two.
inline constexpr size_t shared_answer_threshold = 64 * 1024;

// The largest answer the bridge hands to a page. A page turns the answer's
// bytes into a script string and then into values; far beyond this it runs
// out of memory, so larger answers are refused with the command's own error.
inline constexpr size_t largest_answer_bytes = 512 * 1024 * 1024;

// A case-folder file whose content is larger than a page can take.
AppError file_too_large_to_open_error();

// The rejection, in its JSON form, of a command whose answer cannot reach the
// page: too large to hand over, or lost on its way. Commands of the case
// folder answer "file", those of the web service "network"; every other
// command and operation answers a plain text, as its own failures do.
std::string undeliverable_answer_json(std::string_view command, bool too_large);
// That error as a value, for a command of the case folder ("drive_...") or
// of the web service ("api_...").
AppError undeliverable_answer_error(std::string_view command, bool too_large);

// Whether shared memory for an answer failed for want of room (the answer
// then counts as too large), not for another reason.
bool is_out_of_room(std::error_code const& error);

}
