#pragma once

// The family sources are compiled twice: with -mavx2 -mfma they define QVNAVX2FMA, with
// -mavx512f added they define QVNAVX512F. The instruction-set flags pick the class, so
// 512-bit code can never land in the class that must run without AVX-512. An operation the
// AVX-512 class widens names kWideBits and its elements per pass in each class; the others
// name 256 and run the same code, and so give the same bits, in both classes.

#include "vector/backends/avx2fma/AVX2Lanes.h"

#if defined(__AVX512F__)
#include "vector/backends/avx2fma/AVX512Lanes.h"
#include "vector/backends/avx2fma/QVNAVX512F.h"
#else
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#endif

namespace
{
#if defined(__AVX512F__)
using Backend = QVNAVX512F;
constexpr bool kAVX512 = true;
#else
using Backend = QVNAVX2FMA;
constexpr bool kAVX512 = false;
#endif

// Register width of the operations the AVX-512 class steps in 512-bit vectors.
constexpr unsigned kWideBits = kAVX512 ? 512 : 256;

// Elements per pass of such an operation: the first in QVNAVX2FMA, the second in QVNAVX512F.
template <unsigned InAVX2, unsigned InAVX512>
constexpr unsigned kWideStep = kAVX512 ? InAVX512 : InAVX2;
} // namespace
