#pragma once

// How many memfds of answers (framework/shared_answer.hpp) this test process
// holds open: a test of a large answer that fails half-way checks that it
// leaves none behind.

#include <filesystem>
#include <system_error>

namespace qj::testing {

inline size_t open_shared_answers()
{
    size_t count = 0;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string().starts_with("/memfd:qj-answer"))
            ++count;
    }
    return count;
}

}
