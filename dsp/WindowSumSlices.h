#pragma once

#include <cstddef>
#include <cstdint>

#include <immintrin.h>

namespace QVNDither
{
/** The block sums of a batch of eight windows, as the vector backend's sliding dot product gives
    them bit for bit, computed in eight slices that a caller spreads over eight samples: a slice
    beside a sample's serial rounding keeps the rounding from waiting behind a long run of
    multiply-adds, which the processor issues first as the older work.

    The 256-bit backends sum each window in passes of four accumulators of four lanes, each
    accumulator a chain of fused steps; combine them ((P0 + P1) + P2) + P3, sum the lanes
    ((r0 + r1) + (r2 + r3)) and add that to +0. The slices take the passes of one accumulator
    for all eight windows, all of them or half, the same steps in the same order. The
    512-bit backend sums the same way with eight lanes and adds the high four to the low four
    before the lane sums; its slices (runWideSlice) keep its accumulators of eight lanes. */

/** Slices of 256-bit vectors (runSlice) or of 512-bit ones (runWideSlice). */
enum class SliceWidth
{
    none,
    narrow,
    wide
};

/** The slices that reproduce the installed backend's sums over `count` terms and that the
    processor runs; none if neither does. Allocates; call where the engine is built, with the
    backend it will run installed. */
SliceWidth slicesReproducingBackend(uint32_t count);

/** A batch in flight in one channel. */
struct WindowSlices
{
    static constexpr uint32_t kWindows = 8;
    static constexpr uint32_t kSlices = 8;

    // The first window's errors, fixed when the batch falls due; they stay in place until the
    // batch ends. The windows read count + 8 of them.
    const double* errors = nullptr;
    // Where the sums go.
    double* out = nullptr;
    // The next slice; kSlices when no batch is in flight.
    uint32_t next = kSlices;
    // Slices that work every other call do so at the calls of this parity.
    uint32_t stagger = 0;
    // Each window's accumulator between the two halves of its passes.
    double partial[kWindows][4] = {};
    // Each window's accumulators combined so far: four lanes, or eight in the wide slices; whole
    // cache lines, so that a wide vector is stored and read in one.
    alignas(64) double combined[kWindows][8] = {};
};

namespace slices
{
// Elements S .. S + 3 of the eight in (low, high).
template <unsigned S>
[[gnu::target("avx,fma"), gnu::always_inline]] inline __m256d shifted(__m256d low, __m256d high)
{
    const __m256d middle = _mm256_permute2f128_pd(low, high, 0x21);
    if constexpr (S == 1)
        return _mm256_shuffle_pd(low, middle, 0b0101);
    else
        return middle;
}

// Passes from begin to end (exclusive), 16 terms apart: each window w's accumulator
// takes a[w + i .. w + i + 3] * c[i .. i + 3]. Windows 3 and 7 load their vector, the others cut
// it from neighbouring loads.
[[gnu::target("avx,fma"), gnu::always_inline]] inline void passes(const double* a, const double* c, std::ptrdiff_t begin,
                                                                  std::ptrdiff_t end,
                                                                  __m256d (&acc)[WindowSlices::kWindows])
{
    for (std::ptrdiff_t i = begin; i < end; i += 16)
    {
        __m256d r = _mm256_loadu_pd(c + i);
        // Held in a register for all eight windows.
        asm(""
            : "+x"(r));
        const __m256d v0 = _mm256_loadu_pd(a + i);
        const __m256d v1 = _mm256_loadu_pd(a + i + 4);
        const __m256d v2 = _mm256_loadu_pd(a + i + 8);
        acc[0] = _mm256_fmadd_pd(v0, r, acc[0]);
        acc[1] = _mm256_fmadd_pd(shifted<1>(v0, v1), r, acc[1]);
        acc[2] = _mm256_fmadd_pd(shifted<2>(v0, v1), r, acc[2]);
        acc[3] = _mm256_fmadd_pd(_mm256_loadu_pd(a + i + 3), r, acc[3]);
        acc[4] = _mm256_fmadd_pd(v1, r, acc[4]);
        acc[5] = _mm256_fmadd_pd(shifted<1>(v1, v2), r, acc[5]);
        acc[6] = _mm256_fmadd_pd(shifted<2>(v1, v2), r, acc[6]);
        acc[7] = _mm256_fmadd_pd(_mm256_loadu_pd(a + i + 7), r, acc[7]);
    }
}

// The lanes of four windows' vectors, each ((r0 + r1) + (r2 + r3)), added to +0.
[[gnu::target("avx,fma"), gnu::always_inline]] inline __m256d sumLanes(__m256d r0, __m256d r1, __m256d r2, __m256d r3)
{
    const __m256d x = _mm256_hadd_pd(r0, r1);
    const __m256d y = _mm256_hadd_pd(r2, r3);
    const __m256d total = _mm256_add_pd(_mm256_permute2f128_pd(x, y, 0x20), _mm256_permute2f128_pd(x, y, 0x31));
    return _mm256_add_pd(_mm256_setzero_pd(), total);
}

// The lane sums of the combined accumulators into the batch's eight slots.
[[gnu::target("avx,fma"), gnu::always_inline]] inline void writeSums(WindowSlices& batch)
{
    __m256d total[WindowSlices::kWindows];
#pragma GCC unroll 8
    for (uint32_t w = 0; w < WindowSlices::kWindows; ++w)
        total[w] = _mm256_loadu_pd(batch.combined[w]);
    _mm256_storeu_pd(batch.out, sumLanes(total[0], total[1], total[2], total[3]));
    _mm256_storeu_pd(batch.out + 4, sumLanes(total[4], total[5], total[6], total[7]));
}
}

// Sums of up to this many terms take whole accumulators per slice; longer ones would make a
// slice so long that the rounding beside it waits again.
constexpr uint32_t kWholeAccumulatorTerms = 512;

/** Slice `batch.next` of the batch over `count` terms of c, a multiple of 16; the last slice
    that works writes the sums. Up to kWholeAccumulatorTerms terms, every other call does the work
    of two, all passes of accumulator s / 2, so that no accumulator is stored between calls: the
    calls of parity `batch.stagger`, so that the two channels of a pair take turns. Longer sums
    take half the passes of accumulator s / 2 in every call. */
[[gnu::target("avx,fma")]] inline void runSlice(WindowSlices& batch, const double* c, uint32_t count)
{
    constexpr uint32_t windows = WindowSlices::kWindows;
    const uint32_t s = batch.next;
    __m256d acc[windows];
    if (count <= kWholeAccumulatorTerms)
    {
        batch.next = s + 1;
        if (s % 2 != batch.stagger)
            return;
#pragma GCC unroll 8
        for (uint32_t w = 0; w < windows; ++w)
            acc[w] = _mm256_setzero_pd();
        slices::passes(batch.errors, c, 4 * (s / 2), count, acc);
#pragma GCC unroll 8
        for (uint32_t w = 0; w < windows; ++w)
            _mm256_storeu_pd(batch.combined[w], s < 2 ? acc[w] : _mm256_add_pd(_mm256_loadu_pd(batch.combined[w]), acc[w]));
        if (s + 2 < WindowSlices::kSlices)
            return;
        slices::writeSums(batch);
        return;
    }
    const std::ptrdiff_t split = count / 32 * 16;
    const std::ptrdiff_t offset = 4 * (s / 2);
    if (s % 2 == 0)
    {
#pragma GCC unroll 8
        for (uint32_t w = 0; w < windows; ++w)
            acc[w] = _mm256_setzero_pd();
        slices::passes(batch.errors, c, offset, split, acc);
#pragma GCC unroll 8
        for (uint32_t w = 0; w < windows; ++w)
            _mm256_storeu_pd(batch.partial[w], acc[w]);
    }
    else
    {
#pragma GCC unroll 8
        for (uint32_t w = 0; w < windows; ++w)
            acc[w] = _mm256_loadu_pd(batch.partial[w]);
        slices::passes(batch.errors, c, split + offset, count, acc);
#pragma GCC unroll 8
        for (uint32_t w = 0; w < windows; ++w)
            _mm256_storeu_pd(batch.combined[w], s == 1 ? acc[w] : _mm256_add_pd(_mm256_loadu_pd(batch.combined[w]), acc[w]));
    }
    batch.next = s + 1;
    if (batch.next < WindowSlices::kSlices)
        return;
    slices::writeSums(batch);
}

namespace wideSlices
{
// Elements S .. S + 7 of the sixteen in (low, high). Zero-masked with every lane kept: GCC 12's
// plain form warns of an uninitialised merge source.
template <unsigned S>
[[gnu::target("avx512f,avx2,fma"), gnu::always_inline]] inline __m512d shifted(__m512d low, __m512d high)
{
    return _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(high), _mm512_castpd_si512(low), S));
}

// Passes from begin to end (exclusive) with 512-bit vectors, 32 terms apart: each window w's
// accumulator takes a[w + i .. w + i + 7] * c[i .. i + 7]. Every window cuts its vector from the
// two loads at i: a load of its own would mostly cross a cache line, and those loads cost more
// than the shifts.
[[gnu::target("avx512f,avx2,fma"), gnu::always_inline]] inline void passes(const double* a, const double* c,
                                                                           std::ptrdiff_t begin, std::ptrdiff_t end,
                                                                           __m512d (&acc)[WindowSlices::kWindows])
{
    for (std::ptrdiff_t i = begin; i < end; i += 32)
    {
        __m512d r = _mm512_loadu_pd(c + i);
        // Held in a register for all eight windows.
        asm(""
            : "+v"(r));
        const __m512d v0 = _mm512_loadu_pd(a + i);
        const __m512d v1 = _mm512_loadu_pd(a + i + 8);
        acc[0] = _mm512_fmadd_pd(v0, r, acc[0]);
        acc[1] = _mm512_fmadd_pd(shifted<1>(v0, v1), r, acc[1]);
        acc[2] = _mm512_fmadd_pd(shifted<2>(v0, v1), r, acc[2]);
        acc[3] = _mm512_fmadd_pd(shifted<3>(v0, v1), r, acc[3]);
        acc[4] = _mm512_fmadd_pd(shifted<4>(v0, v1), r, acc[4]);
        acc[5] = _mm512_fmadd_pd(shifted<5>(v0, v1), r, acc[5]);
        acc[6] = _mm512_fmadd_pd(shifted<6>(v0, v1), r, acc[6]);
        acc[7] = _mm512_fmadd_pd(shifted<7>(v0, v1), r, acc[7]);
    }
}

// A window's combined accumulator to four lanes: low half plus high half.
[[gnu::target("avx512f,avx2,fma"), gnu::always_inline]] inline __m256d folded(const double* combined)
{
    return _mm256_add_pd(_mm256_load_pd(combined), _mm256_load_pd(combined + 4));
}
}

/** runSlice for the 512-bit backend, which sums each window in passes of four accumulators of
    eight lanes, combines them as the 256-bit backends do, then adds the high half of the lanes
    to the low half before the lane sums. Every other call does the work of two, as runSlice
    does for short sums. `count` is a multiple of 32. */
[[gnu::target("avx512f,avx2,fma")]] inline void runWideSlice(WindowSlices& batch, const double* c, uint32_t count)
{
    constexpr uint32_t windows = WindowSlices::kWindows;
    const uint32_t s = batch.next;
    batch.next = s + 1;
    if (s % 2 != batch.stagger)
        return;
    __m512d acc[windows];
#pragma GCC unroll 8
    for (uint32_t w = 0; w < windows; ++w)
        acc[w] = _mm512_setzero_pd();
    wideSlices::passes(batch.errors, c, 8 * (s / 2), count, acc);
#pragma GCC unroll 8
    for (uint32_t w = 0; w < windows; ++w)
        _mm512_store_pd(batch.combined[w], s < 2 ? acc[w] : _mm512_add_pd(_mm512_load_pd(batch.combined[w]), acc[w]));
    if (s + 2 < WindowSlices::kSlices)
        return;
    _mm256_storeu_pd(batch.out, slices::sumLanes(wideSlices::folded(batch.combined[0]), wideSlices::folded(batch.combined[1]),
                                                 wideSlices::folded(batch.combined[2]), wideSlices::folded(batch.combined[3])));
    _mm256_storeu_pd(batch.out + 4, slices::sumLanes(wideSlices::folded(batch.combined[4]), wideSlices::folded(batch.combined[5]),
                                                     wideSlices::folded(batch.combined[6]), wideSlices::folded(batch.combined[7])));
}
}
