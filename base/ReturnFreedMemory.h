#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Hands the pages the allocator holds free back to the system. After a large transient (a parsed
// preset library of many megabytes) glibc keeps the freed pages resident for the process's life
// otherwise. Message thread; never on the audio thread (it takes the allocator's locks).
inline void returnFreedMemoryToSystem()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
