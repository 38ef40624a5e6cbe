#pragma once

// 256-bit loads, stores, lane arithmetic and the block-and-tail loop shared by the AVX2+FMA
// op families, and run by the AVX-512 backend for its 256-bit operations. Included only by
// translation units compiled with -mavx2 -mfma (or wider); everything here has internal
// linkage so the linker can never hand AVX-512 code to the AVX2 backend or the reverse.

#include "vector/backends/WidthIndependent.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace
{
using Aligned = std::true_type;
using Unaligned = std::false_type;

// Register width in bits; one specialisation of Lanes per width supplies its memory access.
template <unsigned Bits, typename T>
constexpr unsigned kLanes = Bits / 8 / sizeof(T);

template <unsigned Bits>
struct Lanes;

template <>
struct Lanes<256>
{
    static __m256 load(Aligned, const float* p) { return _mm256_load_ps(p); }
    static __m256 load(Unaligned, const float* p) { return _mm256_loadu_ps(p); }
    static __m256d load(Aligned, const double* p) { return _mm256_load_pd(p); }
    static __m256d load(Unaligned, const double* p) { return _mm256_loadu_pd(p); }
    static __m256i load(Aligned, const std::int32_t* p)
    {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    }
    static __m256i load(Unaligned, const std::int32_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }

    static void store(Aligned, float* p, __m256 v) { _mm256_store_ps(p, v); }
    static void store(Unaligned, float* p, __m256 v) { _mm256_storeu_ps(p, v); }
    static void store(Aligned, double* p, __m256d v) { _mm256_store_pd(p, v); }
    static void store(Unaligned, double* p, __m256d v) { _mm256_storeu_pd(p, v); }
    static void store(Aligned, std::int32_t* p, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
    static void store(Unaligned, std::int32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

    static __m256 broadcast(float v) { return _mm256_set1_ps(v); }
    static __m256d broadcast(double v) { return _mm256_set1_pd(v); }
    static __m256i broadcast(std::int32_t v) { return _mm256_set1_epi32(v); }

    // The first `count` elements at p, zeros after them; nothing past them is read.
    static __m256d loadFirst(const double* p, unsigned count)
    {
        const __m256i lane = _mm256_set_epi64x(3, 2, 1, 0);
        return _mm256_maskload_pd(p, _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), lane));
    }
};

// Elements S .. S + 3 of the eight in (low, high): what an unaligned load S elements on would give.
template <unsigned S>
__m256d shiftedBy(__m256d low, __m256d high)
{
    static_assert(S < 4);
    if constexpr (S == 0)
        return low;
    const __m256d middle = _mm256_permute2f128_pd(low, high, 0x21); // low2 low3 high0 high1
    if constexpr (S == 1)
        return _mm256_shuffle_pd(low, middle, 0b0101);
    else if constexpr (S == 2)
        return middle;
    else
        return _mm256_shuffle_pd(middle, high, 0b0101);
}

// Where both operands are NaN the first one's comes out. GCC takes floating sums and products
// as commutative and may swap the operands of their instructions, so these keep their order
// in asm; the second operand may come from memory. Vectors and scalars alike.
#define QVN_ORDERED_OP(Type, name, instruction) \
    inline Type name(Type a, Type b)            \
    {                                           \
        Type r;                                 \
        asm(instruction " %2, %1, %0"           \
            : "=v"(r)                           \
            : "v"(a), "vm"(b));                 \
        return r;                               \
    }
QVN_ORDERED_OP(__m256, add, "vaddps")
QVN_ORDERED_OP(__m256d, add, "vaddpd")
QVN_ORDERED_OP(__m256, mul, "vmulps")
QVN_ORDERED_OP(__m256d, mul, "vmulpd")
QVN_ORDERED_OP(float, add, "vaddss")
QVN_ORDERED_OP(double, add, "vaddsd")
QVN_ORDERED_OP(float, mul, "vmulss")
QVN_ORDERED_OP(double, mul, "vmulsd")
inline __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
inline __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
inline __m256d sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
inline __m256i mul(__m256i a, __m256i b) { return _mm256_mullo_epi32(a, b); }
inline __m256 div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
inline __m256d div(__m256d a, __m256d b) { return _mm256_div_pd(a, b); }
// a × b + c, a × b − c and c − a × b, each rounded once.
inline __m256 fmadd(__m256 a, __m256 b, __m256 c) { return _mm256_fmadd_ps(a, b, c); }
inline __m256d fmadd(__m256d a, __m256d b, __m256d c) { return _mm256_fmadd_pd(a, b, c); }
inline __m256 fmsub(__m256 a, __m256 b, __m256 c) { return _mm256_fmsub_ps(a, b, c); }
inline __m256d fmsub(__m256d a, __m256d b, __m256d c) { return _mm256_fmsub_pd(a, b, c); }
inline __m256 fnmadd(__m256 a, __m256 b, __m256 c) { return _mm256_fnmadd_ps(a, b, c); }
inline __m256d fnmadd(__m256d a, __m256d b, __m256d c) { return _mm256_fnmadd_pd(a, b, c); }
// The hardware rule: a when a > b (a < b), otherwise b.
inline __m256 max(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
inline __m256d max(__m256d a, __m256d b) { return _mm256_max_pd(a, b); }
inline __m256 min(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
inline __m256d min(__m256d a, __m256d b) { return _mm256_min_pd(a, b); }
inline __m256 bitAnd(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
inline __m256d bitAnd(__m256d a, __m256d b) { return _mm256_and_pd(a, b); }
inline __m256 bitAndNot(__m256 a, __m256 b) { return _mm256_andnot_ps(a, b); } // ~a & b
inline __m256d bitAndNot(__m256d a, __m256d b) { return _mm256_andnot_pd(a, b); }
inline __m256 bitOr(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
inline __m256d bitOr(__m256d a, __m256d b) { return _mm256_or_pd(a, b); }
inline __m256 bitXor(__m256 a, __m256 b) { return _mm256_xor_ps(a, b); }
inline __m256d bitXor(__m256d a, __m256d b) { return _mm256_xor_pd(a, b); }
// All-ones lanes where the ordered comparison a <= b holds (false with a NaN).
inline __m256 lessEqual(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
inline __m256d lessEqual(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
// whereSet where the mask is set, whereClear elsewhere.
inline __m256 select(__m256 mask, __m256 whereSet, __m256 whereClear)
{
    return _mm256_blendv_ps(whereClear, whereSet, mask);
}
inline __m256d select(__m256d mask, __m256d whereSet, __m256d whereClear)
{
    return _mm256_blendv_pd(whereClear, whereSet, mask);
}
template <int Mode>
__m256 roundWith(__m256 a)
{
    return _mm256_round_ps(a, Mode);
}
template <int Mode>
__m256d roundWith(__m256d a)
{
    return _mm256_round_pd(a, Mode);
}

// ((r0 + r1) + (r2 + r3)) + ((r4 + r5) + (r6 + r7)), and (r0 + r1) + (r2 + r3).
inline float sumLanes(__m256 r)
{
    const __m256 pairs = _mm256_hadd_ps(r, r); // r0+r1, r2+r3, .., r4+r5, r6+r7, ..
    const __m256 quads = _mm256_hadd_ps(pairs, pairs);
    return _mm_cvtss_f32(_mm_add_ss(_mm256_castps256_ps128(quads), _mm256_extractf128_ps(quads, 1)));
}

inline double sumLanes(__m256d r)
{
    const __m256d pairs = _mm256_hadd_pd(r, r); // r0+r1, r0+r1, r2+r3, r2+r3
    return _mm_cvtsd_f64(_mm_add_sd(_mm256_castpd256_pd128(pairs), _mm256_extractf128_pd(pairs, 1)));
}

// Scalar arithmetic through compiler builtins, never through inline standard functions: an
// out-of-line copy of those compiled here could be linked into code meant for processors
// without these instruction sets.
inline float fused(float a, float b, float c) { return __builtin_fmaf(a, b, c); } // one rounding
inline double fused(double a, double b, double c) { return __builtin_fma(a, b, c); }
inline float towardZero(float x) { return __builtin_truncf(x); }
inline double towardZero(double x) { return __builtin_trunc(x); }
inline float nearestAwayFromZero(float x) { return __builtin_roundf(x); }
inline double nearestAwayFromZero(double x) { return __builtin_round(x); }

template <unsigned Bits, typename... P>
bool allAligned(const P*... arrays)
{
    return ((reinterpret_cast<std::uintptr_t>(arrays) | ...) & (Bits / 8 - 1)) == 0;
}

// The block-and-tail skeleton: the first n rounded down to a multiple of Step elements run
// as vectors of Bits bits (aligned path when every listed array starts on a Bits/8-byte
// boundary), the rest one element at a time in increasing order. vectorStep(alignment, i)
// computes and stores the vector at element i after loading all of its inputs, so exact
// in-place use is safe.
template <unsigned Bits, typename T, unsigned Step, typename VectorStep, typename ScalarStep, typename... P>
void runBlocks(unsigned n, VectorStep vectorStep, ScalarStep scalarStep, const P*... arrays)
{
    constexpr std::ptrdiff_t lanes = kLanes<Bits, T>;
    static_assert(Step % lanes == 0);
    const std::ptrdiff_t count = static_cast<int>(n);
    const std::ptrdiff_t blockEnd = count - count % std::ptrdiff_t(Step);
    // Passes are unrolled for speed only: the split into block part and tail stays Step's.
    auto blockPart = [&](auto alignment) {
#pragma GCC unroll 4
        for (std::ptrdiff_t i = 0; i < blockEnd; i += Step)
            for (std::ptrdiff_t k = 0; k < std::ptrdiff_t(Step); k += lanes)
                vectorStep(alignment, i + k);
    };
    if (allAligned<Bits>(arrays...))
        blockPart(Aligned {});
    else
        blockPart(Unaligned {});
    for (std::ptrdiff_t i = blockEnd; i < count; ++i)
        scalarStep(i);
}
} // namespace
