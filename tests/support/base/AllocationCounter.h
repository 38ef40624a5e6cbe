#pragma once

#include <cstddef>

// Counts calls of the global operator new made while a scope is open on the calling thread,
// so a test can show that a piece of audio-thread code allocates nothing.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;
};
