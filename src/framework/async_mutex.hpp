#pragma once

// A first-come-first-served mutex for coroutines. A task that waits for it is
// suspended, not blocked, so its worker thread keeps running other tasks.
// Unlocking hands ownership straight to the longest waiter (there is no
// moment where the mutex is free and a newcomer could overtake), and the
// waiter resumes on its own executor.
//
// Functions that need the protected value held take the Guard (or a Locked<T>)
// as a parameter, so holding the lock is checked by the compiler.

#include <asio/async_result.hpp>
#include <asio/associated_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <cassert>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace qj {

class AsyncMutex {
public:
    class [[nodiscard]] Guard {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Guard& operator=(Guard&& other) noexcept
        {
            if (this != &other) {
                unlock();
                m_mutex = std::exchange(other.m_mutex, nullptr);
            }
            return *this;
        }
        Guard(Guard const&) = delete;
        Guard& operator=(Guard const&) = delete;
        ~Guard() { unlock(); }

        bool owns_lock() const { return m_mutex != nullptr; }
        // Releases early; the guard is empty afterwards.
        void unlock()
        {
            if (auto* mutex = std::exchange(m_mutex, nullptr))
                mutex->release();
        }

    private:
        friend class AsyncMutex;
        explicit Guard(AsyncMutex* mutex) : m_mutex(mutex) {}
        AsyncMutex* m_mutex = nullptr;
    };

    AsyncMutex() = default;
    AsyncMutex(AsyncMutex const&) = delete;
    AsyncMutex& operator=(AsyncMutex const&) = delete;
    ~AsyncMutex() { assert(!m_locked && m_waiters.empty() && "a mutex outlives its users"); }

    // Waits for the mutex (in arrival order) and answers its guard.
    asio::awaitable<Guard> lock()
    {
        co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
            [this](auto handler) { enqueue(std::move(handler)); }, asio::use_awaitable);
        co_return Guard(this);
    }

    // Takes the mutex only when it is free and nobody waits.
    Guard try_lock()
    {
        std::lock_guard lock(m_state);
        if (m_locked)
            return Guard();
        m_locked = true;
        return Guard(this);
    }

private:
    template<typename Handler>
    void enqueue(Handler handler)
    {
        auto executor = asio::get_associated_executor(handler);
        // Handlers are move-only; the queue holds copyable closures.
        auto shared = std::make_shared<Handler>(std::move(handler));
        std::function<void()> resume = [executor, shared]() mutable { asio::post(executor, std::move(*shared)); };
        {
            std::lock_guard lock(m_state);
            if (m_locked) {
                m_waiters.push_back(std::move(resume));
                return;
            }
            m_locked = true;
        }
        resume();
    }

    void release()
    {
        std::function<void()> next;
        {
            std::lock_guard lock(m_state);
            assert(m_locked && "only the owner releases");
            if (m_waiters.empty()) {
                m_locked = false;
                return;
            }
            // Ownership passes to the next waiter without the mutex ever being free.
            next = std::move(m_waiters.front());
            m_waiters.pop_front();
        }
        next();
    }

    std::mutex m_state;
    bool m_locked = false;
    std::deque<std::function<void()>> m_waiters;
};

// A value that is only reachable through the guard of its mutex.
template<typename T>
class [[nodiscard]] Locked {
public:
    Locked(AsyncMutex::Guard guard, T& value) : m_guard(std::move(guard)), m_value(&value) {}

    T& operator*() const { return *m_value; }
    T* operator->() const { return m_value; }
    // Releases the lock; the value must not be used afterwards.
    void unlock()
    {
        m_guard.unlock();
        m_value = nullptr;
    }

private:
    AsyncMutex::Guard m_guard;
    T* m_value;
};

}
