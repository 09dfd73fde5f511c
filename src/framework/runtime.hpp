#pragma once

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace qj {

// The way into a runtime from a thread of its own (the HTTP thread), which may
// still be running after the runtime stopped at exit: work handed in after the
// stop is dropped instead of reaching a context that is gone.
class RuntimeGate {
public:
    explicit RuntimeGate(asio::io_context& context) : m_context(&context) {}

    // Runs `work` while the runtime is not stopped, holding off its stop
    // until `work` returns (so what `work` reaches lives on meanwhile); false
    // when the runtime had stopped and `work` was dropped. `work` must be short.
    template<typename Work>
    bool run_while_open(Work&& work)
    {
        std::lock_guard lock(m_mutex);
        if (!m_context)
            return false;
        std::forward<Work>(work)();
        return true;
    }
    // Hands `work` to the workers unless the runtime stopped.
    bool post(std::function<void()> work)
    {
        return run_while_open([&] { asio::post(*m_context, std::move(work)); });
    }

private:
    friend class Runtime;
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_context = nullptr;
    }
    std::mutex m_mutex;
    asio::io_context* m_context;
};

// The asynchronous runtime: command tasks run as coroutines on the worker
// threads; file work, hashing, keyring calls and other blocking calls hop to a
// separate blocking pool so they never stall the workers.
class Runtime {
public:
    explicit Runtime(unsigned worker_count = 0, unsigned blocking_count = 8);
    ~Runtime();
    Runtime(Runtime const&) = delete;
    Runtime& operator=(Runtime const&) = delete;

    asio::io_context& context() { return m_context; }
    asio::io_context::executor_type executor() { return m_context.get_executor(); }

    // Starts a task; nobody waits for it.
    template<typename Awaitable>
    void spawn(Awaitable&& task)
    {
        asio::co_spawn(m_context, std::forward<Awaitable>(task), asio::detached);
    }

    // Runs `work` on the blocking pool and resumes the caller on a worker.
    template<typename Work>
    asio::awaitable<std::invoke_result_t<Work>> blocking(Work work)
    {
        co_await asio::post(m_blocking.get_executor(), asio::use_awaitable);
        if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
            work();
            co_await asio::post(m_context.get_executor(), asio::use_awaitable);
        } else {
            auto result = work();
            co_await asio::post(m_context.get_executor(), asio::use_awaitable);
            co_return result;
        }
    }

    // The way in for threads outside the runtime (see RuntimeGate).
    std::shared_ptr<RuntimeGate> gate() const { return m_gate; }

    // Stops the workers and waits for them (used at exit and by tests).
    void stop();
    // True from the moment stop() begins: long blocking work (a wait for a
    // browser) looks at it to end at once when the program quits.
    bool stopping() const { return m_stopping.load(std::memory_order_acquire); }

private:
    asio::io_context m_context;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    asio::thread_pool m_blocking;
    std::shared_ptr<RuntimeGate> m_gate;
    std::vector<std::thread> m_workers;
    bool m_stopped = false;
    std::atomic<bool> m_stopping {false};
};

}
