#pragma once

#include "framework/app_error.hpp"
#include "framework/ports.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace qj {

// Answers above this size do not travel in the script-message reply, which
// copies and converts a large string slowly, but wait in ParkedAnswers until
// the page that asked fetches them from the program's own scheme.
inline constexpr size_t parked_answer_threshold = 256 * 1024;

// The largest answer the bridge hands to a page. A page turns the JSON text
// into a script string and then into values; far beyond this it runs out of
// memory, so larger answers are refused with the command's own error.
inline constexpr size_t largest_answer_bytes = 512 * 1024 * 1024;

// Where a parked answer is fetched from: the program's own scheme, below a
// path no embedded file can have.
inline constexpr std::string_view parked_answer_prefix = "/.answers/";

// Large answers waiting for their page. Each is fetched once, only by the page
// that made the call (named by an opaque number the caller picks, such as its
// view), through an address whose token cannot be guessed; an answer the page
// never fetches is dropped after its lifetime.
class ParkedAnswers {
public:
    using Body = std::shared_ptr<std::string const>;

    ParkedAnswers(Clock const& clock, Random& random, std::chrono::milliseconds lifetime = std::chrono::seconds(30));

    // The token under which `body` waits for `page`.
    std::string park(uintptr_t page, std::string body);
    // The body, once, to the page it waits for; nothing for a wrong or expired
    // token, or to another page (the answer then still waits for its own).
    Body take(std::string_view token, uintptr_t page);
    // Drops everything parked for a page that is gone.
    void forget_page(uintptr_t page);
    size_t waiting() const;

private:
    struct Entry {
        uintptr_t page;
        Body body;
        Clock::time_point expires;
    };
    void drop_expired(Clock::time_point now);

    Clock const& m_clock;
    Random& m_random;
    std::chrono::milliseconds m_lifetime;
    mutable std::mutex m_mutex;
    std::map<std::string, Entry, std::less<>> m_entries;
};

// A case-folder file whose content is larger than a page can take.
AppError file_too_large_to_open_error();

// The rejection, in its JSON form, of a command whose answer cannot reach the
// page: too large to hand over, or lost on its way. Commands of the case
// folder answer "file", those of the web service "network"; every other
// command and operation answers a plain text, as its own failures do.
std::string undeliverable_answer_json(std::string_view command, bool too_large);

}
