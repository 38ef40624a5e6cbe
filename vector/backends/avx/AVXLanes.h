#pragma once

// Loads, stores, lane arithmetic and the block loop shared by the AVX op families. Included
// only by translation units compiled with -mavx (and -mfma for QVNAVXFMA). Everything here
// has internal linkage, and these units call no inline standard-library function or
// template on floating-point data (a copy of one, built with AVX encodings, could be kept
// by the linker for a unit that runs on SSE4.1 processors): compiler builtins stand in.

#include "vector/backends/WidthIndependent.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace
{
using Aligned = std::true_type;
using Unaligned = std::false_type;

template <typename T>
constexpr unsigned kLanes = 32 / sizeof(T);

// Blocks of one, two and four vectors.
template <typename T>
constexpr unsigned kOne = kLanes<T>;
template <typename T>
constexpr unsigned kTwo = 2 * kLanes<T>;
template <typename T>
constexpr unsigned kFour = 4 * kLanes<T>;

template <typename T>
struct VectorOf;
template <>
struct VectorOf<float>
{
    using type = __m256;
};
template <>
struct VectorOf<double>
{
    using type = __m256d;
};
template <typename T>
using Vec = typename VectorOf<T>::type;

// One test per call: the OR of the addresses has its five low bits clear.
template <typename... P>
bool allAligned32(const P*... p)
{
    return ((reinterpret_cast<std::uintptr_t>(p) | ...) & 31u) == 0;
}

inline __m256 load(Aligned, const float* p) { return _mm256_load_ps(p); }
inline __m256 load(Unaligned, const float* p) { return _mm256_loadu_ps(p); }
inline __m256d load(Aligned, const double* p) { return _mm256_load_pd(p); }
inline __m256d load(Unaligned, const double* p) { return _mm256_loadu_pd(p); }

inline void store(Aligned, float* p, __m256 v) { _mm256_store_ps(p, v); }
inline void store(Unaligned, float* p, __m256 v) { _mm256_storeu_ps(p, v); }
inline void store(Aligned, double* p, __m256d v) { _mm256_store_pd(p, v); }
inline void store(Unaligned, double* p, __m256d v) { _mm256_storeu_pd(p, v); }

inline __m256 broadcast(float v) { return _mm256_set1_ps(v); }
inline __m256d broadcast(double v) { return _mm256_set1_pd(v); }

template <typename T>
Vec<T> zeros()
{
    return broadcast(T(0));
}

inline __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
inline __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
inline __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
inline __m256d sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
inline __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
inline __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
inline __m256 div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
inline __m256d div(__m256d a, __m256d b) { return _mm256_div_pd(a, b); }
inline __m256 bitAnd(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
inline __m256d bitAnd(__m256d a, __m256d b) { return _mm256_and_pd(a, b); }
inline __m256 bitAndNot(__m256 a, __m256 b) { return _mm256_andnot_ps(a, b); } // ~a & b
inline __m256d bitAndNot(__m256d a, __m256d b) { return _mm256_andnot_pd(a, b); }
inline __m256 bitOr(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
inline __m256d bitOr(__m256d a, __m256d b) { return _mm256_or_pd(a, b); }
inline __m256 bitXor(__m256 a, __m256 b) { return _mm256_xor_ps(a, b); }
inline __m256d bitXor(__m256d a, __m256d b) { return _mm256_xor_pd(a, b); }
// The processor's packed selection: the first operand only when strictly greater (smaller),
// so the second wins on a tie and whenever either is NaN.
inline __m256 max(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
inline __m256d max(__m256d a, __m256d b) { return _mm256_max_pd(a, b); }
inline __m256 min(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
inline __m256d min(__m256d a, __m256d b) { return _mm256_min_pd(a, b); }

// Rounding to integers in a fixed mode, whatever the control word says.
inline __m256 truncLanes(__m256 v) { return _mm256_round_ps(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
inline __m256d truncLanes(__m256d v) { return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
inline __m256 floorLanes(__m256 v) { return _mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
inline __m256d floorLanes(__m256d v) { return _mm256_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
inline __m256 nearestLanes(__m256 v) { return _mm256_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
inline __m256d nearestLanes(__m256d v) { return _mm256_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }

// Lane masks of ordered comparisons (false where either side is NaN), and the selection
// they drive: whereSet where the mask is set, whereClear elsewhere.
inline __m256 lessEqual(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
inline __m256d lessEqual(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
inline __m256 lessThan(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
inline __m256d lessThan(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
inline __m256 equal(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
inline __m256d equal(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
inline __m256 select(__m256 mask, __m256 whereSet, __m256 whereClear)
{
    return _mm256_blendv_ps(whereClear, whereSet, mask);
}
inline __m256d select(__m256d mask, __m256d whereSet, __m256d whereClear)
{
    return _mm256_blendv_pd(whereClear, whereSet, mask);
}

// The sign bit alone, and every bit but the sign bit, in every lane.
template <typename T>
Vec<T> signLanes()
{
    return broadcast(__builtin_bit_cast(T, kSignBit<T>));
}
template <typename T>
Vec<T> magnitudeLanes()
{
    return broadcast(__builtin_bit_cast(T, Bits<T>(~kSignBit<T>)));
}

// Scalar rounding and classification on builtins: inline instructions, or the C library.
inline float truncOf(float v) { return __builtin_truncf(v); }
inline double truncOf(double v) { return __builtin_trunc(v); }
inline float floorOf(float v) { return __builtin_floorf(v); }
inline double floorOf(double v) { return __builtin_floor(v); }
template <typename T>
bool isNaN(T v)
{
    return __builtin_isnan(v);
}

template <typename T>
void fillWith(T* out, unsigned n, T v)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = v;
}

// Elements in whole blocks: the count divided in signed 32-bit arithmetic, so counts stay
// below 2^31.
inline unsigned wholeBlocks(unsigned n, unsigned block)
{
    return static_cast<unsigned>(static_cast<int>(n) / static_cast<int>(block) * static_cast<int>(block));
}

// Block loop: the elements of whole blocks run one vector per step, with aligned moves when
// every operand is 32-byte aligned; the rest one element at a time in index order. A step
// loads all its inputs before it stores, so an output may be one of the inputs.
template <typename T, unsigned Block, typename VectorStep, typename ScalarStep, typename... P>
void runBlocks(unsigned n, VectorStep vectorStep, ScalarStep scalarStep, const P*... operands)
{
    static_assert(Block % kLanes<T> == 0);
    const unsigned main = wholeBlocks(n, Block);
    auto vectorPart = [&](auto alignment) {
        for (unsigned i = 0; i < main; i += Block)
            for (unsigned k = 0; k < Block; k += kLanes<T>)
                vectorStep(alignment, i + k);
    };
    if (allAligned32(operands...))
        vectorPart(Aligned {});
    else
        vectorPart(Unaligned {});
    for (unsigned i = main; i < n; ++i)
        scalarStep(i);
}

// Element-wise block loop with one output: result(alignment, i) computes the vector at i
// from the inputs. The vectors of the whole blocks are taken four at a time, all four
// loaded and computed before any is stored (the processor then never waits to learn
// whether a load meets an earlier store), then one at a time; the rest element by element.
// Every element's result is the same whichever way it is reached.
template <typename T, unsigned Block, typename Result, typename ScalarStep, typename... P>
void mapBlocks(unsigned n, T* out, Result result, ScalarStep scalarStep, const P*... operands)
{
    static_assert(Block % kLanes<T> == 0);
    constexpr unsigned L = kLanes<T>;
    const unsigned main = wholeBlocks(n, Block);
    auto vectorPart = [&](auto al) {
        std::size_t i = 0;
        for (; i + 4 * L <= main; i += 4 * L)
        {
            const auto r0 = result(al, i), r1 = result(al, i + L), r2 = result(al, i + 2 * L),
                       r3 = result(al, i + 3 * L);
            store(al, out + i, r0);
            store(al, out + i + L, r1);
            store(al, out + i + 2 * L, r2);
            store(al, out + i + 3 * L, r3);
        }
        for (; i < main; i += L)
            store(al, out + i, result(al, i));
    };
    if (allAligned32(operands..., out))
        vectorPart(Aligned {});
    else
        vectorPart(Unaligned {});
    for (unsigned i = main; i < n; ++i)
        scalarStep(i);
}

// Element-wise shapes: out[i] = op(inputs[i]); every array takes part in the alignment test.
template <typename T, unsigned Block, typename V, typename S>
void unary(const T* a, T* out, unsigned n, V vectorOp, S scalarOp)
{
    mapBlocks<T, Block>(
        n, out, [=](auto al, std::size_t i) { return vectorOp(load(al, a + i)); },
        [=](unsigned i) { out[i] = scalarOp(a[i]); }, a);
}

template <typename T, unsigned Block, typename V, typename S>
void binary(const T* a, const T* b, T* out, unsigned n, V vectorOp, S scalarOp)
{
    mapBlocks<T, Block>(
        n, out, [=](auto al, std::size_t i) { return vectorOp(load(al, a + i), load(al, b + i)); },
        [=](unsigned i) { out[i] = scalarOp(a[i], b[i]); }, a, b);
}

template <typename T, unsigned Block, typename V, typename S>
void ternary(const T* a, const T* b, const T* c, T* out, unsigned n, V vectorOp, S scalarOp)
{
    mapBlocks<T, Block>(
        n, out, [=](auto al, std::size_t i) { return vectorOp(load(al, a + i), load(al, b + i), load(al, c + i)); },
        [=](unsigned i) { out[i] = scalarOp(a[i], b[i], c[i]); }, a, b, c);
}

template <typename T, unsigned Block, typename V, typename S>
void quaternary(const T* a, const T* b, const T* c, const T* d, T* out, unsigned n, V vectorOp, S scalarOp)
{
    mapBlocks<T, Block>(
        n, out,
        [=](auto al, std::size_t i) {
            return vectorOp(load(al, a + i), load(al, b + i), load(al, c + i), load(al, d + i));
        },
        [=](unsigned i) { out[i] = scalarOp(a[i], b[i], c[i], d[i]); }, a, b, c, d);
}

// Horizontal sum: pairwise adds inside each 128-bit half, then low half + high half.
inline float sumLanes(__m256 v)
{
    const __m256 pairs = _mm256_hadd_ps(v, v);
    const __m256 quads = _mm256_hadd_ps(pairs, pairs);
    return _mm_cvtss_f32(_mm_add_ss(_mm256_castps256_ps128(quads), _mm256_extractf128_ps(quads, 1)));
}

inline double sumLanes(__m256d v)
{
    const __m256d pairs = _mm256_hadd_pd(v, v);
    return _mm_cvtsd_f64(_mm_add_sd(_mm256_castpd256_pd128(pairs), _mm256_extractf128_pd(pairs, 1)));
}
} // namespace

#include "vector/backends/BlockOperations.h"
