/*
 * Replaces malloc, calloc and realloc with versions that tally each call while a flag is on, then
 * hand it to glibc's own __libc_ functions; start and stop switch the flag, and stop returns the
 * tally.
 */
#include "base/MallocCounter.h"

#include <atomic>
#include <cstdlib>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace
{
std::atomic<bool> counting { false };
std::atomic<size_t> calls { 0 };

// Runs inside malloc, so it must not allocate: that would re-enter it without end.
void count()
{
    if (counting.load(std::memory_order_relaxed))
        calls.fetch_add(1, std::memory_order_relaxed);
}
}

void MallocCounter::start()
{
    calls.store(0);
    counting.store(true);
}

size_t MallocCounter::stop()
{
    counting.store(false);
    return calls.load();
}

// Symbols of the executable come first, so every library's malloc lands here.
extern "C" void* malloc(size_t size)
{
    count();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t n, size_t size)
{
    count();
    return __libc_calloc(n, size);
}

extern "C" void* realloc(void* p, size_t size)
{
    count();
    return __libc_realloc(p, size);
}
