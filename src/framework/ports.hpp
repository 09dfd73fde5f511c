#pragma once

// CONTEXT: src/framework declares the ports the subsystems are written against
// (Clock, Random, UiThread, the window system) and implements them without GTK
// or WebKit: the Asio runtime, the embedded asset table, argument decoding, the
// generated built-in configuration. No GTK or WebKit header is included here;
// src/platform/gtk implements the UI ports. Fakes: tests/unit/fakes/.

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

namespace qj {

// Monotonic time that keeps counting while the machine sleeps, so a token's
// expiry is not pushed back by a suspended laptop.
class Clock {
public:
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static constexpr bool is_steady = true;

    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    virtual std::chrono::system_clock::time_point wall_now() const = 0;
};

// Cryptographically secure bytes from the operating system.
class Random {
public:
    virtual ~Random() = default;
    virtual void fill(std::span<uint8_t> bytes) = 0;
};

// The GTK main thread. Work that ends on a runtime thread posts its answer here.
class UiThread {
public:
    virtual ~UiThread() = default;
    virtual void post(std::function<void()> work) = 0;
    virtual bool is_current() const = 0;
};

// The real implementations.
Clock& system_clock();
Random& system_random();

}
