#pragma once

// Loads, stores and lane arithmetic shared by the SSE4.1 op families. Included only by
// translation units compiled with -msse4.1. Everything here has internal linkage, and the
// backend instantiates no standard-library template on vector types, so the linker can
// never pick code built for one instruction set where another translation unit expects its own.

#include "vector/backends/WidthIndependent.h"

#include <smmintrin.h>

#include <cstdint>
#include <type_traits>

namespace
{
using Aligned = std::true_type;
using Unaligned = std::false_type;

template <typename T>
constexpr unsigned kLanes = 16 / sizeof(T);

// Blocks of one, two and four registers.
template <typename T>
constexpr unsigned kOne = kLanes<T>;
template <typename T>
constexpr unsigned kTwo = 2 * kLanes<T>;
template <typename T>
constexpr unsigned kFour = 4 * kLanes<T>;

inline bool isAligned16(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15u) == 0; }

template <typename... P>
bool allAligned16(const P*... p)
{
    return (isAligned16(p) && ...);
}

inline __m128 load(Aligned, const float* p) { return _mm_load_ps(p); }
inline __m128 load(Unaligned, const float* p) { return _mm_loadu_ps(p); }
inline __m128d load(Aligned, const double* p) { return _mm_load_pd(p); }
inline __m128d load(Unaligned, const double* p) { return _mm_loadu_pd(p); }
inline __m128i load(Aligned, const std::int32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i load(Unaligned, const std::int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline void store(Aligned, float* p, __m128 v) { _mm_store_ps(p, v); }
inline void store(Unaligned, float* p, __m128 v) { _mm_storeu_ps(p, v); }
inline void store(Aligned, double* p, __m128d v) { _mm_store_pd(p, v); }
inline void store(Unaligned, double* p, __m128d v) { _mm_storeu_pd(p, v); }
inline void store(Aligned, std::int32_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline void store(Unaligned, std::int32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128 broadcast(float v) { return _mm_set1_ps(v); }
inline __m128d broadcast(double v) { return _mm_set1_pd(v); }
inline __m128i broadcast(std::int32_t v) { return _mm_set1_epi32(v); }

inline __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128d add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128d sub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
inline __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128d mul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
inline __m128 div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
inline __m128d div(__m128d a, __m128d b) { return _mm_div_pd(a, b); }
inline __m128 bitAnd(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
inline __m128d bitAnd(__m128d a, __m128d b) { return _mm_and_pd(a, b); }
inline __m128 bitXor(__m128 a, __m128 b) { return _mm_xor_ps(a, b); }
inline __m128d bitXor(__m128d a, __m128d b) { return _mm_xor_pd(a, b); }

// The block scheme: the largest multiple of Block elements runs in vector steps of one
// register (aligned loads and stores when every operand is 16-byte aligned), the rest
// element by element. A step loads all its inputs before it stores, so in place is safe.
template <typename T, unsigned Block, typename VectorStep, typename ScalarStep, typename... P>
void runBlocks(unsigned n, VectorStep vectorStep, ScalarStep scalarStep, const P*... operands)
{
    static_assert(Block % kLanes<T> == 0);
    const unsigned main = n - n % Block;
    auto vectorPart = [&](auto alignment) {
        for (unsigned i = 0; i < main; i += Block)
            for (unsigned k = 0; k < Block; k += kLanes<T>)
                vectorStep(alignment, i + k);
    };
    if (allAligned16(operands...))
        vectorPart(Aligned {});
    else
        vectorPart(Unaligned {});
    for (unsigned i = main; i < n; ++i)
        scalarStep(i);
}

// Element-wise shapes: out[i] = op(inputs[i]) in blocks, every array in the alignment test.
template <typename T, unsigned Block, typename V, typename S>
void unary(const T* a, T* out, unsigned n, V vectorOp, S scalarOp)
{
    runBlocks<T, Block>(
        n, [=](auto al, unsigned i) { store(al, out + i, vectorOp(load(al, a + i))); },
        [=](unsigned i) { out[i] = scalarOp(a[i]); }, a, out);
}

template <typename T, unsigned Block, typename V, typename S>
void binary(const T* a, const T* b, T* out, unsigned n, V vectorOp, S scalarOp)
{
    runBlocks<T, Block>(
        n, [=](auto al, unsigned i) { store(al, out + i, vectorOp(load(al, a + i), load(al, b + i))); },
        [=](unsigned i) { out[i] = scalarOp(a[i], b[i]); }, a, b, out);
}

template <typename T, unsigned Block, typename V, typename S>
void ternary(const T* a, const T* b, const T* c, T* out, unsigned n, V vectorOp, S scalarOp)
{
    runBlocks<T, Block>(
        n,
        [=](auto al, unsigned i) {
            store(al, out + i, vectorOp(load(al, a + i), load(al, b + i), load(al, c + i)));
        },
        [=](unsigned i) { out[i] = scalarOp(a[i], b[i], c[i]); }, a, b, c, out);
}

template <typename T, unsigned Block, typename V, typename S>
void quaternary(const T* a, const T* b, const T* c, const T* d, T* out, unsigned n, V vectorOp, S scalarOp)
{
    runBlocks<T, Block>(
        n,
        [=](auto al, unsigned i) {
            store(al, out + i, vectorOp(load(al, a + i), load(al, b + i), load(al, c + i), load(al, d + i)));
        },
        [=](unsigned i) { out[i] = scalarOp(a[i], b[i], c[i], d[i]); }, a, b, c, d, out);
}
} // namespace

#include "vector/backends/BlockOperations.h"
