#pragma once

#include <cstddef>

// Counts malloc, calloc and realloc calls of the whole process (Cairo's and pixman's included) while
// counting is on: the bench executable interposes glibc's allocator entry points.
namespace MallocCounter
{
void start();
// Calls since start.
size_t stop();
}
