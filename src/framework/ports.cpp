/*
 * Provides the process-wide clock and random source behind the abstract ports. Each is a
 * function-local static, built on first use, which C++ makes thread-safe, so callers share one
 * instance.
 */
#include "framework/ports.hpp"

#include <openssl/rand.h>

#include <cstdlib>
#include <ctime>

namespace qj {

namespace {

class BootClock final : public Clock {
public:
    time_point now() const override
    {
        timespec boot_time {};
        // CLOCK_BOOTTIME includes time spent suspended, which CLOCK_MONOTONIC leaves out on Linux.
        // Its origin is not the calendar's, so don't mix these points with wall_now.
        clock_gettime(CLOCK_BOOTTIME, &boot_time);
        return time_point(std::chrono::seconds(boot_time.tv_sec) + std::chrono::nanoseconds(boot_time.tv_nsec));
    }
    std::chrono::system_clock::time_point wall_now() const override { return std::chrono::system_clock::now(); }
};

class OsRandom final : public Random {
public:
    void fill(std::span<uint8_t> bytes) override
    {
        // Running without a working random source would make every token and
        // key guessable: stop rather than go on.
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
            std::abort();
    }
};

}

Clock& system_clock()
{
    static BootClock clock;
    return clock;
}

Random& system_random()
{
    static OsRandom random;
    return random;
}

}
