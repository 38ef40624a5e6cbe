/*
 * Checks a fixed-length history that can be read oldest first through one plain pointer, with no
 * wrap for the reader to handle. Values enter through push() or write(); at(i) points at the i-th
 * oldest value and latest(n) at the first of the newest n. The expected windows are literals, or
 * in the long random run a deque that is given the same values.
 */
#include "dsp/QVNRealtimeCircBufferContiguous.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace
{

std::vector<double> run(const double* start, unsigned n)
{
    return std::vector<double>(start, start + n);
}

TEST(QVNRealtimeCircBufferContiguous, HistoryReadsOldestFirstFromOnePointer)
{
    QVNRealtimeCircBufferContiguous<double> history(4);
    EXPECT_EQ(run(history.at(0), 4), (std::vector<double> { 0, 0, 0, 0 }));
    for (const double v : { 1.0, 2.0, 3.0, 4.0, 5.0 })
        history.push(v);
    EXPECT_EQ(run(history.at(0), 4), (std::vector<double> { 2, 3, 4, 5 }));
    EXPECT_EQ(run(history.at(1), 3), (std::vector<double> { 3, 4, 5 }));
    EXPECT_EQ(run(history.latest(2), 2), (std::vector<double> { 4, 5 }));

    // The dither engine holds its histories through the base class.
    QVNRealtimeCircBuffer<double>& base = history;
    base.clear();
    EXPECT_EQ(run(base.at(0), 4), (std::vector<double> { 0, 0, 0, 0 }));
    base.push(9.0);
    EXPECT_EQ(run(base.at(0), 4), (std::vector<double> { 0, 0, 0, 9 }));
    EXPECT_EQ(run(base.latest(1), 1), std::vector<double> { 9 });
}

TEST(QVNRealtimeCircBufferContiguous, WriteToTheEndOfTheFirstHalfThenPushKeepsBothHalvesEqual)
{
    QVNRealtimeCircBufferContiguous<double> history(4);
    history.push(1.0);
    const double block[] = { 2.0, 3.0, 4.0 };
    // One pushed value plus three written ones fill the length of 4 exactly, so the write ends on
    // the last slot and the position must wrap to the start.
    history.write(block, 3);
    EXPECT_EQ(history.at(0), history.latest(4)) << "write position back at the start";
    history.push(5.0);
    EXPECT_EQ(run(history.at(0), 4), (std::vector<double> { 2, 3, 4, 5 }));
    // Storage now reads 5 2 3 4 5 2 3 4 and at(0) is index 1, so both windows show 5 2 3 4.
    // Stepping back by one stays inside the storage only because a single push followed the wrap.
    EXPECT_EQ(run(history.at(0) - 1, 4), run(history.at(0) + 3, 4)) << "the halves mirror each other";
}

// The window the noise-shaping loop reads after each push, against a queue.
TEST(QVNRealtimeCircBufferContiguous, ManyPushesAndWritesKeepTheContiguousWindow)
{
    for (const unsigned length : { 1u, 7u, 64u })
    {
        SCOPED_TRACE(::testing::Message() << "length " << length);
        QVNRealtimeCircBufferContiguous<double> history(length);
        std::deque<double> model(length, 0.0);
        std::mt19937 rng(7 + length);
        double next = 1.0;
        for (unsigned step = 0; step < 3000; ++step)
        {
            if (rng() % 4 == 0)
            {
                // Blocks up to twice the length: only the last `length` values can stay.
                const unsigned n = rng() % (2 * length + 1);
                // The size can also be 0, which must leave the window unchanged. For length 7 it
                // runs from 0 to 14.
                std::vector<double> block(n);
                for (auto& v : block)
                    v = next++;
                history.write(block.data(), n);
                for (const double v : block)
                {
                    model.push_back(v);
                    model.pop_front();
                }
            }
            else
            {
                history.push(next);
                model.push_back(next++);
                model.pop_front();
            }
            ASSERT_EQ(run(history.at(0), length), std::vector<double>(model.begin(), model.end())) << step;
            // For length 1 this compares two empty ranges, so at(1) is formed but nothing is read
            // through it.
            ASSERT_EQ(run(history.at(1), length - 1), std::vector<double>(model.begin() + 1, model.end())) << step;
            ASSERT_EQ(*history.latest(1), model.back()) << step;
        }
    }
}

TEST(QVNRealtimeCircBufferContiguous, CopiesKeepTheirOwnWindow)
{
    QVNRealtimeCircBufferContiguous<double> history(3);
    for (const double v : { 1.0, 2.0, 3.0, 4.0 })
        history.push(v);
    QVNRealtimeCircBufferContiguous<double> copy(history);
    history.push(5.0);
    // The copy was taken before 5 was pushed. If it still pointed into the storage of the source,
    // its window would follow that push.
    EXPECT_EQ(run(copy.at(0), 3), (std::vector<double> { 2, 3, 4 }));
    EXPECT_EQ(run(history.at(0), 3), (std::vector<double> { 3, 4, 5 }));
}

TEST(QVNRealtimeCircBufferContiguous, ZeroLengthActsAsOneValue)
{
    QVNRealtimeCircBufferContiguous<double> history(0);
    // A requested length of 0 is raised to 1, so at(0) and latest(1) have a value to point at.
    EXPECT_EQ(history.getLength(), 1u);
    history.push(3.0);
    history.push(4.0);
    EXPECT_EQ(*history.at(0), 4.0);
    EXPECT_EQ(*history.latest(1), 4.0);
}

} // namespace
