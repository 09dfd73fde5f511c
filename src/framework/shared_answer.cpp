#include "framework/shared_answer.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qj {

namespace {

constexpr int answer_seals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

std::error_code last_error() { return { errno, std::system_category() }; }

}

Expected<SharedAnswer, std::error_code> share_answer(std::span<std::string_view const> pieces)
{
    SharedAnswer writable(::memfd_create("qj-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!writable)
        return unexpected(last_error());
    off_t size = 0;
    for (auto piece : pieces)
        size += static_cast<off_t>(piece.size());
    // The whole size at once, so a machine short of memory fails here and
    // not half-way through the copy.
    if (size > 0 && ::posix_fallocate(writable.get(), 0, size) != 0 && ::ftruncate(writable.get(), size) != 0)
        return unexpected(last_error());
    for (auto piece : pieces)
        if (auto error = write_all(writable.get(), piece))
            return unexpected(error);
    if (::fcntl(writable.get(), F_ADD_SEALS, answer_seals) != 0)
        return unexpected(last_error());
    // Handed on read-only: the seals keep the content as it is, and the
    // descriptor itself grants no writing either.
    auto path = "/proc/self/fd/" + std::to_string(writable.get());
    SharedAnswer read_only(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!read_only)
        return unexpected(last_error());
    return read_only;
}

Expected<SharedAnswer, std::error_code> share_answer(std::string_view bytes)
{
    return share_answer(std::span<std::string_view const>(&bytes, 1));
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
