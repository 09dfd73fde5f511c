/*
 * Checks a mutex for coroutines, where waiting suspends the coroutine and not the thread. Each
 * test spawns its coroutines on an io_context first and then runs them all on the test's own
 * thread, so the order of events is fixed and can be compared exactly. Unlocking passes the mutex
 * to the longest waiter, and it is free once nobody waits.
 */
#include "framework/async_mutex.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace qj {
namespace {

asio::awaitable<void> yield()
{
    // Goes to the back of the executor's queue, so that work already queued runs first.
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

// One thread runs everything, so arrival order is the order of spawning.
TEST(AsyncMutex, ServesWaitersInArrivalOrderAndHandsOwnershipOn)
{
    asio::io_context context;
    AsyncMutex mutex;
    std::vector<int> order;
    bool newcomer_got_in = false;

    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            auto guard = co_await mutex.lock();
            for (int i = 0; i < 3; ++i)
                co_await yield();   // the waiters queue up meanwhile
            guard.unlock();
            // The mutex went straight to the first waiter: nobody can slip in.
            newcomer_got_in = mutex.try_lock().owns_lock();
        },
        asio::detached);
    for (int i = 1; i <= 5; ++i) {
        // i is captured by copy because the coroutine runs after the loop has moved on.
        asio::co_spawn(
            context,
            [&, i]() -> asio::awaitable<void> {
                auto guard = co_await mutex.lock();
                order.push_back(i);
                co_await yield();   // held across a suspension
            },
            asio::detached);
    }
    context.run();

    EXPECT_EQ(order, (std::vector<int> {1, 2, 3, 4, 5}));
    EXPECT_FALSE(newcomer_got_in);
    EXPECT_TRUE(mutex.try_lock().owns_lock()) << "free again at the end";
}

TEST(AsyncMutex, AWaiterDoesNotBlockItsThread)
{
    asio::io_context context;
    AsyncMutex mutex;
    std::vector<std::string> events;
    // Taken before anything runs, so the first coroutine has to wait. If that blocked the thread,
    // the second could not run to unlock it and context.run() would hang.
    auto held = mutex.try_lock();
    ASSERT_TRUE(held.owns_lock());

    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            auto guard = co_await mutex.lock();
            events.push_back("waiter in");
        },
        asio::detached);
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            events.push_back("other work");
            held.unlock();
            co_return;
        },
        asio::detached);
    context.run();

    EXPECT_EQ(events, (std::vector<std::string> {"other work", "waiter in"}));
}

}
}
