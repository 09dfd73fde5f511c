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

// An answer written straight into the memfd it is handed on in, so a large
// one is never held in a buffer of its own and then copied: written to the
// memfd as it comes, mapped only when its bytes are to be read or rewritten
// where they stand, then sealed. Writing to the file is far cheaper than
// writing through a mapping of it, which costs a fault per page and a flush
// of every thread's view of memory when it is unmapped. Whatever fails leaves
// nothing behind.
class SharedAnswerBuffer {
public:
    // Room for `capacity` bytes to begin with; it grows as it is filled.
    [[nodiscard]] static Expected<SharedAnswerBuffer, std::error_code> make(size_t capacity);

    SharedAnswerBuffer() = default;
    SharedAnswerBuffer(SharedAnswerBuffer&& other) noexcept;
    SharedAnswerBuffer& operator=(SharedAnswerBuffer&& other) noexcept;
    ~SharedAnswerBuffer();

    [[nodiscard]] std::error_code append(std::string_view bytes);
    // Keeps the first `size` bytes (after the text was rewritten shorter).
    void shrink_to(size_t size) { m_size = size < m_size ? size : m_size; }

    // The bytes so far, mapped for reading and rewriting in place (until the
    // answer is sealed); what is appended later is written through the mapping.
    [[nodiscard]] Expected<std::span<char>, std::error_code> bytes();
    size_t size() const { return m_size; }

    // The JSON held so far written as share_json_answer writes it, in these
    // same bytes: the text after each escaped character moves up once, from
    // the last one down, and no second copy of a large answer is made.
    [[nodiscard]] std::error_code escape_json_beyond_ascii();

    // The answer, read-only, as share_answer makes it.
    [[nodiscard]] Expected<SharedAnswer, std::error_code> seal() &&;

private:
    std::error_code grow_to(size_t capacity);
    void release();

    FileDescriptor m_file;
    char* m_map = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
};

// JSON text shared as share_answer does, but with its characters beyond
// ASCII written as \u escapes when they are few: the page makes one byte a
// character of a text that is ASCII throughout, where a single character
// beyond it has the whole text decoded into two bytes a character (about
// three times the time and twice the memory for a large answer, and a slower
// JSON.parse). A text with many such characters is shared as it is, since
// the escapes would then cost the page more than they save. Bytes that are
// not UTF-8 are kept as they came. `json` must be JSON, whose characters
// beyond ASCII all stand inside strings.
[[nodiscard]] Expected<SharedAnswer, std::error_code> share_json_answer(std::string_view json);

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
