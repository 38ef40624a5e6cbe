/*
 * Checks that the worker runs posted jobs in order on a thread of its own, and that posting from
 * several threads at once loses none.
 */
#include "plugin/QVNSingleFunctionWorkThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
TEST(QVNSingleFunctionWorkThread, RunsEveryPostedJobOnItsOwnThreadInOrder)
{
    // The jobs write here without a lock, so the test may read only after waitUntilIdle. Both
    // captured variables are declared before the worker and therefore outlive it.
    std::vector<int> order;
    std::thread::id jobThread;
    QVNSingleFunctionWorkThread worker;
    for (int i = 0; i < 100; ++i)
        worker.post([&, i] {
            order.push_back(i);
            jobThread = std::this_thread::get_id();
        });
    worker.waitUntilIdle();

    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_NE(jobThread, std::this_thread::get_id());
}

// Posters on several threads wait for each other's jobs; none is lost and nobody sleeps forever.
TEST(QVNSingleFunctionWorkThread, ConcurrentPostersLoseNoJob)
{
    constexpr int postersCount = 3;
    constexpr int jobsPerPoster = 500;
    // Lives outside the inner block because the last job may still run while the worker is being
    // destroyed.
    std::atomic<int> runs { 0 };
    {
        QVNSingleFunctionWorkThread worker;
        std::vector<std::thread> posters;
        for (int p = 0; p < postersCount; ++p)
            posters.emplace_back([&] {
                for (int i = 0; i < jobsPerPoster; ++i)
                    worker.post([&] { runs.fetch_add(1, std::memory_order_relaxed); });
            });
        for (auto& poster : posters)
            poster.join();
        worker.waitUntilIdle();
        EXPECT_EQ(runs.load(), postersCount * jobsPerPoster);

        worker.post([&] { runs.fetch_add(1); }); // still pending when the thread is stopped
    }
    // The pending job may run or be dropped, so 1500 and 1501 are both accepted.
    EXPECT_LE(runs.load(), postersCount * jobsPerPoster + 1);
}
} // namespace
