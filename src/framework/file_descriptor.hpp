#pragma once

// An owned file descriptor, closed with the value. Header-only: the web
// process extension builds the framework's shared-answer code into its own
// module, without the rest of the framework.

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

namespace qj {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_descriptor(other.release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            if (m_descriptor >= 0)
                ::close(m_descriptor);
            m_descriptor = other.release();
        }
        return *this;
    }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;

    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }
    explicit operator bool() const { return m_descriptor >= 0; }

    // Closes now and reports a failure (a write may only fail at close).
    std::error_code close()
    {
        if (m_descriptor < 0)
            return {};
        int result = ::close(release());
        // After EINTR the descriptor is gone on Linux; the data may still be written.
        if (result != 0 && errno != EINTR)
            return {errno, std::system_category()};
        return {};
    }

private:
    int m_descriptor = -1;
};

// Writes every byte at the descriptor's offset, retrying short and
// interrupted writes; a write that takes nothing is EIO.
[[nodiscard]] inline std::error_code write_all(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {errno, std::system_category()};
        if (count == 0)
            return std::make_error_code(std::errc::io_error);
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return {};
}

}
