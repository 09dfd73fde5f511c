/*
 * Starts the worker threads and ends them in a fixed order: flag, gate, workers, blocking pool.
 */
#include "framework/runtime.hpp"

#include <algorithm>

namespace qj {

Runtime::Runtime(unsigned worker_count, unsigned blocking_count)
    : m_work(asio::make_work_guard(m_context))
    , m_blocking(blocking_count)
    , m_gate(std::make_shared<RuntimeGate>(m_context))
{
    // hardware_concurrency may return 0 when unknown, which becomes 2 here; 16 becomes 8.
    if (worker_count == 0)
        worker_count = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned i = 0; i < worker_count; ++i)
        m_workers.emplace_back([this] { m_context.run(); });
}

Runtime::~Runtime() { stop(); }

// Must not be called from a worker, which would then join itself.
void Runtime::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_stopping.store(true, std::memory_order_release);
    // Waits for work already inside the gate; later posts are dropped.
    m_gate->close();
    m_work.reset();
    m_context.stop();
    for (auto& worker : m_workers)
        worker.join();
    m_blocking.stop();
    m_blocking.join();
}

}
