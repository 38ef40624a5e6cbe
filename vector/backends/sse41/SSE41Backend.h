#pragma once

// What every SSE4.1 family source includes: the class, defined here as Backend as in the
// other backend folders, and the lane helpers. Only units compiled with -msse4.1 include it.

#include "vector/backends/sse41/QVNSSE41.h"
#include "vector/backends/sse41/SSE41Bits.h"

namespace
{
using Backend = QVNSSE41;
} // namespace
