#include "framework/shared_answer.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qj {

namespace {

constexpr int answer_seals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

std::error_code last_error() { return { errno, std::system_category() }; }

// The whole size at once, so a machine short of memory fails here and not
// half-way through the copy.
std::error_code allocate(int file, off_t size)
{
    if (size > 0 && ::posix_fallocate(file, 0, size) != 0 && ::ftruncate(file, size) != 0)
        return last_error();
    return {};
}

// Seals the memfd against every change and hands it on read-only: the seals
// keep the content as it is, and the descriptor itself grants no writing
// either.
Expected<SharedAnswer, std::error_code> sealed_read_only(FileDescriptor writable)
{
    if (::fcntl(writable.get(), F_ADD_SEALS, answer_seals) != 0)
        return unexpected(last_error());
    auto path = "/proc/self/fd/" + std::to_string(writable.get());
    SharedAnswer read_only(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!read_only)
        return unexpected(last_error());
    return read_only;
}

}

Expected<SharedAnswer, std::error_code> share_answer(std::span<std::string_view const> pieces)
{
    size_t size = 0;
    for (auto piece : pieces)
        size += piece.size();
    auto buffer = SharedAnswerBuffer::make(size);
    if (!buffer)
        return unexpected(buffer.error());
    for (auto piece : pieces)
        if (auto error = buffer->append(piece))
            return unexpected(error);
    return std::move(buffer).value().seal();
}

Expected<SharedAnswer, std::error_code> share_answer(std::string_view bytes)
{
    return share_answer(std::span<std::string_view const>(&bytes, 1));
}

namespace {

// At most one character beyond ASCII in this many bytes: the page's decoding
// of the text as two bytes a character costs more than the escapes' parsing
// (measured on answers of 4 and 16 MiB whose every record holds a few such
// characters, where the escapes were the slower of the two).
constexpr size_t bytes_per_escape = 64;

// How many bytes at the front of `text` are ASCII, looked at eight at a time.
size_t ascii_run(std::string_view text)
{
    size_t run = 0;
    for (uint64_t word = 0; run + 8 <= text.size(); run += 8) {
        std::memcpy(&word, text.data() + run, 8);
        if (word & 0x8080808080808080u)
            break;
    }
    while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80)
        ++run;
    return run;
}

// The characters beyond ASCII in `text` (the lead bytes of their UTF-8
// sequences), counted until there are more than `limit`: ASCII is passed
// over eight bytes at a time, and a text with many such characters is
// known for one as soon as it has more than the limit.
size_t characters_beyond_ascii(std::string_view text, size_t limit)
{
    size_t count = 0;
    for (size_t at = 0; count <= limit;) {
        at += ascii_run(text.substr(at));
        if (at >= text.size())
            break;
        for (; at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80; ++at)
            count += static_cast<unsigned char>(text[at]) >= 0xC0 ? 1 : 0;
    }
    return count;
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the UTF-8 sequence at the front of `text` and its
// length, or nothing when it is not a well-formed one (overlong forms,
// surrogates and code points beyond U+10FFFF are not).
std::optional<std::pair<char32_t, size_t>> code_point_at(std::string_view text)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || text.size() < length)
        return std::nullopt;
    char32_t point = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (!is_continuation(byte(i)))
            return std::nullopt;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return std::nullopt;
    return std::pair {point, length};
}

// The \u escape of one UTF-16 unit, six bytes at `to`.
void write_escape(char* to, char32_t unit)
{
    static char const digits[] = "0123456789abcdef";
    char escape[6] = {'\\', 'u', digits[(unit >> 12) & 15], digits[(unit >> 8) & 15], digits[(unit >> 4) & 15],
                      digits[unit & 15]};
    std::memcpy(to, escape, sizeof escape);
}

// The bytes of a code point's escape: a surrogate pair beyond the first plane.
size_t escape_size(char32_t point) { return point >= 0x10000 ? 12 : 6; }

void write_escapes(char* to, char32_t point)
{
    if (point >= 0x10000) {
        write_escape(to, 0xD800 + ((point - 0x10000) >> 10));
        write_escape(to + 6, 0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
        write_escape(to, point);
    }
}


size_t escapes_allowed(size_t size) { return size / bytes_per_escape; }
bool escapes_pay(size_t characters, size_t size) { return characters > 0 && characters <= escapes_allowed(size); }

}

Expected<SharedAnswer, std::error_code> share_json_answer(std::string_view json)
{
    auto buffer = SharedAnswerBuffer::make(json.size());
    if (!buffer)
        return unexpected(buffer.error());
    if (auto error = buffer->append(json))
        return unexpected(error);
    if (auto error = buffer->escape_json_beyond_ascii())
        return unexpected(error);
    return std::move(buffer).value().seal();
}

Expected<SharedAnswerBuffer, std::error_code> SharedAnswerBuffer::make(size_t capacity)
{
    SharedAnswerBuffer buffer;
    buffer.m_file = FileDescriptor(::memfd_create("qj-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!buffer.m_file)
        return unexpected(last_error());
    if (auto error = buffer.grow_to(capacity > 0 ? capacity : 64 * 1024))
        return unexpected(error);
    return buffer;
}

SharedAnswerBuffer::SharedAnswerBuffer(SharedAnswerBuffer&& other) noexcept
    : m_file(std::move(other.m_file))
    , m_map(std::exchange(other.m_map, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_size(std::exchange(other.m_size, 0))
{
}

SharedAnswerBuffer& SharedAnswerBuffer::operator=(SharedAnswerBuffer&& other) noexcept
{
    if (this != &other) {
        release();
        m_file = std::move(other.m_file);
        m_map = std::exchange(other.m_map, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SharedAnswerBuffer::~SharedAnswerBuffer() { release(); }

void SharedAnswerBuffer::release()
{
    if (m_map)
        ::munmap(m_map, m_capacity);
    m_map = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_file = FileDescriptor();
}

std::error_code SharedAnswerBuffer::grow_to(size_t capacity)
{
    if (auto error = allocate(m_file.get(), static_cast<off_t>(capacity)))
        return error;
    if (m_map) {
        void* map = ::mremap(m_map, m_capacity, capacity, MREMAP_MAYMOVE);
        if (map == MAP_FAILED)
            return last_error();
        m_map = static_cast<char*>(map);
    }
    m_capacity = capacity;
    return {};
}

std::error_code SharedAnswerBuffer::append(std::string_view bytes)
{
    if (!m_file)
        return std::make_error_code(std::errc::bad_file_descriptor);
    if (bytes.size() > m_capacity - m_size) {
        if (bytes.size() > SIZE_MAX / 2 - m_size)
            return std::make_error_code(std::errc::not_enough_memory);
        // Doubling, so an answer of unknown length is grown a few times only.
        if (auto error = grow_to(std::max(m_size + bytes.size(), m_capacity * 2)))
            return error;
    }
    if (m_map) {
        std::memcpy(m_map + m_size, bytes.data(), bytes.size());
        m_size += bytes.size();
        return {};
    }
    while (!bytes.empty()) {
        auto written = ::pwrite(m_file.get(), bytes.data(), bytes.size(), static_cast<off_t>(m_size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? last_error() : std::make_error_code(std::errc::no_space_on_device);
        bytes.remove_prefix(static_cast<size_t>(written));
        m_size += static_cast<size_t>(written);
    }
    return {};
}

std::error_code SharedAnswerBuffer::escape_json_beyond_ascii()
{
    auto mapped = bytes();
    if (!mapped)
        return mapped.error();
    std::string_view text(mapped->data(), mapped->size());
    auto characters = characters_beyond_ascii(text, escapes_allowed(text.size()));
    if (!escapes_pay(characters, text.size()))
        return {};
    // Where each well-formed character stands; bytes that are not UTF-8 stay.
    struct Escaped {
        size_t at;
        size_t length;
        char32_t point;
    };
    std::vector<Escaped> found;
    found.reserve(characters);
    size_t growth = 0;
    for (size_t at = 0;;) {
        at += ascii_run(text.substr(at));
        if (at >= text.size())
            break;
        auto character = code_point_at(text.substr(at));
        if (!character) {
            ++at;
            continue;
        }
        auto [point, length] = *character;
        found.push_back({at, length, point});
        growth += escape_size(point) - length;
        at += length;
    }
    size_t size = m_size;
    if (growth > m_capacity - size)
        if (auto error = grow_to(size + growth))
            return error;
    // From the end down: what follows each character moves up by the growth
    // of the escapes before it, which never overwrites what is still to move.
    char* data = m_map;
    size_t end = size;
    size_t to = size + growth;
    for (auto each = found.rbegin(); each != found.rend(); ++each) {
        size_t after = each->at + each->length;
        to -= end - after;
        std::memmove(data + to, data + after, end - after);
        to -= escape_size(each->point);
        write_escapes(data + to, each->point);
        end = each->at;
    }
    m_size = size + growth;
    return {};
}

Expected<std::span<char>, std::error_code> SharedAnswerBuffer::bytes()
{
    if (!m_file)
        return unexpected(std::make_error_code(std::errc::bad_file_descriptor));
    if (!m_map && m_capacity > 0) {
        // With its pages in place: reading it through then takes no fault per page.
        void* map = ::mmap(nullptr, m_capacity, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_file.get(), 0);
        if (map == MAP_FAILED)
            return unexpected(last_error());
        m_map = static_cast<char*>(map);
    }
    return std::span<char>(m_map, m_size);
}

Expected<SharedAnswer, std::error_code> SharedAnswerBuffer::seal() &&
{
    if (!m_file)
        return unexpected(std::make_error_code(std::errc::bad_file_descriptor));
    if (m_map)
        ::munmap(m_map, m_capacity);
    m_map = nullptr;
    m_capacity = 0;
    auto writable = std::move(m_file);
    if (::ftruncate(writable.get(), static_cast<off_t>(std::exchange(m_size, 0))) != 0)
        return unexpected(last_error());
    return sealed_read_only(std::move(writable));
}

std::optional<size_t> sealed_answer_size(int descriptor)
{
    int seals = ::fcntl(descriptor, F_GET_SEALS);
    constexpr int needed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    struct stat info { };
    if (seals < 0 || (seals & needed) != needed || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<size_t>(info.st_size);
}

bool read_shared_answer(int descriptor, std::span<std::byte> into)
{
    off_t offset = 0;
    while (!into.empty()) {
        auto read = ::pread(descriptor, into.data(), into.size(), offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        into = into.subspan(static_cast<size_t>(read));
        offset += read;
    }
    return true;
}

void HeldAnswers::hold(uint64_t page, std::string token, SharedAnswer answer, Clock::time_point now)
{
    drop_expired(now);
    m_entries.insert_or_assign(std::move(token), Entry { page, std::move(answer), now + m_lifetime });
}

std::optional<SharedAnswer> HeldAnswers::take(uint64_t page, std::string_view token, Clock::time_point now)
{
    drop_expired(now);
    auto found = m_entries.find(token);
    if (found == m_entries.end() || found->second.page != page)
        return std::nullopt;
    auto answer = std::move(found->second.answer);
    m_entries.erase(found);
    return answer;
}

void HeldAnswers::forget_page(uint64_t page)
{
    std::erase_if(m_entries, [page](auto const& entry) { return entry.second.page == page; });
}

void HeldAnswers::drop_expired(Clock::time_point now)
{
    std::erase_if(m_entries, [now](auto const& entry) { return entry.second.expires <= now; });
}

}
