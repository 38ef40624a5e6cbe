/*
 * Replaces the global operators new and delete with versions over malloc and free that keep a
 * tally per thread while a counter is open. The throwing forms go through allocate or
 * allocateAligned, which turn a null from the OrNull helpers into bad_alloc; the nothrow forms
 * call those helpers directly. Every delete ends in release. The counter object holds no data
 * itself: it resets and switches the calling thread's variables, so it must be read on the thread
 * that opened it.
 */
#include "base/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t releases = 0;

void* allocateOrNull(std::size_t size) noexcept
{
    if (counting)
        ++allocations;
    // malloc(0) may return null, which allocate would take for exhaustion and throw; one byte
    // gives the distinct non-null pointer that new must return.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAlignedOrNull(std::size_t size, std::align_val_t alignment) noexcept
{
    if (counting)
        ++allocations;
    void* p = nullptr;
    // The return code decides, since p is not dependable after a failure.
    return posix_memalign(&p, static_cast<std::size_t>(alignment), size == 0 ? 1 : size) == 0 ? p : nullptr;
}

void* allocate(std::size_t size)
{
    if (void* p = allocateOrNull(size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (void* p = allocateAlignedOrNull(size, alignment))
        return p;
    throw std::bad_alloc();
}

// free takes blocks from both malloc and posix_memalign, so aligned and plain deletes can share
// this.
void release(void* p) noexcept
{
    if (counting && p != nullptr)
        ++releases;
    std::free(p);
}
}

AllocationCounter::AllocationCounter()
{
    // The tallies belong to the thread, so opening a second scope inside another restarts both at
    // zero, and closing it stops the counting for the outer one too.
    allocations = 0;
    releases = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = false;
}

std::size_t AllocationCounter::count() const
{
    return allocations;
}

std::size_t AllocationCounter::frees() const
{
    return releases;
}

// Every form of the global operators is replaced, so that whatever one allocates the matching one frees with
// the same allocator: a form left to the runtime (AddressSanitizer's, say) would hand back memory these frees
// do not own.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull(size, alignment);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
// The size and alignment passed to these forms are not needed, as free works from the pointer
// alone.
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
