#pragma once

#include <cstddef>

// Counts calls of the global operator new and delete made while a scope is open on the calling thread,
// so a test can show that a piece of audio-thread code allocates and frees nothing.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations since the scope opened.
    std::size_t count() const;
    // Frees of memory since the scope opened (a delete of a null pointer frees nothing).
    std::size_t frees() const;
};
