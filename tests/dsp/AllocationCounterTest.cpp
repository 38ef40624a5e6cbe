#include "base/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

namespace
{
struct alignas(64) OverAligned
{
    char bytes[64];
};

// Seen by the compiler as used, so that it cannot leave out an allocation and its free.
template <typename T>
T* escape(T* p)
{
    asm volatile("" : : "g"(p) : "memory");
    return p;
}
}

// Every form of the global new is counted, and freed by its matching delete, which counts the free (a form
// left to the runtime would be freed here by a delete that does not own its memory, which AddressSanitizer
// reports).
TEST(AllocationCounter, CountsEveryFormOfNew)
{
    AllocationCounter counter;
    delete escape(new int(1));
    delete[] escape(new int[3]);
    delete escape(new OverAligned);
    delete[] escape(new OverAligned[2]);
    delete escape(new (std::nothrow) int(2));
    delete[] escape(new (std::nothrow) int[3]);
    delete escape(new (std::nothrow) OverAligned);
    delete[] escape(new (std::nothrow) OverAligned[2]);
    operator delete(escape(operator new(8, std::nothrow)), std::nothrow);
    operator delete[](escape(operator new[](8, std::nothrow)), std::nothrow);
    operator delete(escape(operator new(64, std::align_val_t(64), std::nothrow)), std::align_val_t(64), std::nothrow);
    operator delete[](escape(operator new[](64, std::align_val_t(64), std::nothrow)), std::align_val_t(64), std::nothrow);
    EXPECT_EQ(counter.count(), 12u);
    EXPECT_EQ(counter.frees(), 12u);
}

// Another thread's allocations and frees while the scope is open are not this thread's, and deleting a null
// pointer frees nothing.
TEST(AllocationCounter, CountsOnlyItsOwnThreadsCalls)
{
    std::atomic<int> step { 0 };
    std::thread other([&] {
        while (step.load() != 1)
            std::this_thread::yield();
        delete escape(new int(1));
        step.store(2);
    });
    {
        AllocationCounter counter;
        step.store(1);
        while (step.load() != 2)
            std::this_thread::yield();
        operator delete(escape(static_cast<void*>(nullptr)));
        EXPECT_EQ(counter.count(), 0u);
        EXPECT_EQ(counter.frees(), 0u);
    }
    other.join();
}
