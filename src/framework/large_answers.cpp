#include "framework/large_answers.hpp"

#include "framework/app_error.hpp"
#include "framework/invocation.hpp"

#include <array>
#include <vector>

namespace qj {

namespace {

constexpr size_t token_bytes = 24;

std::string hex(std::span<uint8_t const> bytes)
{
    static char const digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

}

ParkedAnswers::ParkedAnswers(Clock const& clock, Random& random, std::chrono::milliseconds lifetime)
    : m_clock(clock)
    , m_random(random)
    , m_lifetime(lifetime)
{
}

std::string ParkedAnswers::park(uintptr_t page, std::string body)
{
    std::array<uint8_t, token_bytes> bytes {};
    m_random.fill(bytes);
    auto token = hex(bytes);
    auto now = m_clock.now();
    std::lock_guard lock(m_mutex);
    drop_expired(now);
    m_entries[token] = Entry {page, std::make_shared<std::string const>(std::move(body)), now + m_lifetime};
    return token;
}

ParkedAnswers::Body ParkedAnswers::take(std::string_view token, uintptr_t page)
{
    auto now = m_clock.now();
    std::lock_guard lock(m_mutex);
    drop_expired(now);
    auto found = m_entries.find(token);
    if (found == m_entries.end() || found->second.page != page)
        return nullptr;
    auto body = std::move(found->second.body);
    m_entries.erase(found);
    return body;
}

void ParkedAnswers::forget_page(uintptr_t page)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [page](auto const& entry) { return entry.second.page == page; });
}

size_t ParkedAnswers::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void ParkedAnswers::drop_expired(Clock::time_point now)
{
    std::erase_if(m_entries, [now](auto const& entry) { return entry.second.expires <= now; });
}

AppError file_too_large_to_open_error() { return app_error("file", "The file is too large to open here."); }

std::string undeliverable_answer_json(std::string_view command, bool too_large)
{
    if (command.starts_with("drive_"))
        return error_to_json_text(too_large ? file_too_large_to_open_error()
                                            : app_error("file", "The file's content was cut off on its way to the page."));
    if (command.starts_with("api_"))
        return error_to_json_text(app_error("network", too_large ? "Can't reach Quorva Jyx: the reply is too large to open here."
                                                                 : "Can't reach Quorva Jyx: the reply was cut off on its way to the page."));
    return dump_json(too_large ? "The answer is too large to open here." : "The answer was cut off on its way to the page.");
}

}
