#pragma once

// Large answers cross from the program to its web process in shared memory:
// the program writes the answer's bytes into a memfd, seals it so nothing can
// change or resize it again, and hands a read-only descriptor of it to the
// program's web process extension, which keeps it for the page that asked
// until that page takes it. Only the C library is used here: the extension
// builds this file into its own module.

#include "framework/expected.hpp"
#include "framework/file_descriptor.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace qj {

// A read-only descriptor of a sealed memfd, closed with the value.
using SharedAnswer = FileDescriptor;

// The pieces, one after the other, in a new sealed memfd. Fails (ENOMEM,
// ENOSPC, EMFILE...) without leaving anything behind.
[[nodiscard]] Expected<SharedAnswer, std::error_code> share_answer(std::span<std::string_view const> pieces);
[[nodiscard]] Expected<SharedAnswer, std::error_code> share_answer(std::string_view bytes);

// The size of a memfd sealed against writing, growing and shrinking; nothing
// for any other descriptor, whose content could change while it is read.
std::optional<size_t> sealed_answer_size(int descriptor);

// Reads the whole answer into `into`, which is exactly its size.
[[nodiscard]] bool read_shared_answer(int descriptor, std::span<std::byte> into);

// Answers waiting in the web process for their page: each goes once to the
// page it was sent to, under its token, and one never taken is dropped after
// its lifetime or with its page. Used from one thread.
class HeldAnswers {
public:
    using Clock = std::chrono::steady_clock;

    explicit HeldAnswers(std::chrono::milliseconds lifetime)
        : m_lifetime(lifetime)
    {
    }

    void hold(uint64_t page, std::string token, SharedAnswer answer, Clock::time_point now);
    // The answer, once, to the page it waits for; nothing for a wrong or
    // expired token, or to another page (the answer then still waits for its own).
    std::optional<SharedAnswer> take(uint64_t page, std::string_view token, Clock::time_point now);
    void forget_page(uint64_t page);
    void drop_expired(Clock::time_point now);
    size_t waiting() const { return m_entries.size(); }

private:
    struct Entry {
        uint64_t page;
        SharedAnswer answer;
        Clock::time_point expires;
    };
    std::chrono::milliseconds m_lifetime;
    std::map<std::string, Entry, std::less<>> m_entries;
};

}
