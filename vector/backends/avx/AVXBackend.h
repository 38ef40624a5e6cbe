#pragma once

// The family sources are compiled twice: with -mavx they define QVNAVX, with -mavx -mfma
// they define QVNAVXFMA. The instruction-set flags pick the class, so fused code can never
// land in the class that must run without FMA3. `Products` is the one difference between
// the two: where a family names a product-and-sum pair, QVNAVX rounds the product and then
// the sum, QVNAVXFMA computes it as one fused multiply-add.

#include "vector/backends/avx/AVXLanes.h"

#if defined(__FMA__)
#include "vector/backends/avx/QVNAVXFMA.h"
#else
#include "vector/backends/avx/QVNAVX.h"
#endif

namespace
{
struct RoundedProducts
{
    // a·b + c
    static __m256 mulAdd(__m256 a, __m256 b, __m256 c) { return add(mul(a, b), c); }
    static __m256d mulAdd(__m256d a, __m256d b, __m256d c) { return add(mul(a, b), c); }
    static float mulAdd(float a, float b, float c) { return a * b + c; }
    static double mulAdd(double a, double b, double c) { return a * b + c; }
    // a·b − c
    static __m256 mulSub(__m256 a, __m256 b, __m256 c) { return sub(mul(a, b), c); }
    static __m256d mulSub(__m256d a, __m256d b, __m256d c) { return sub(mul(a, b), c); }
    static float mulSub(float a, float b, float c) { return a * b - c; }
    static double mulSub(double a, double b, double c) { return a * b - c; }
    // c − a·b
    static __m256 negMulAdd(__m256 a, __m256 b, __m256 c) { return sub(c, mul(a, b)); }
    static __m256d negMulAdd(__m256d a, __m256d b, __m256d c) { return sub(c, mul(a, b)); }
    static float negMulAdd(float a, float b, float c) { return c - a * b; }
    static double negMulAdd(double a, double b, double c) { return c - a * b; }
    // a·b − c in the even lanes, a·b + c in the odd lanes
    static __m256 mulAddSub(__m256 a, __m256 b, __m256 c) { return _mm256_addsub_ps(mul(a, b), c); }
    static __m256d mulAddSub(__m256d a, __m256d b, __m256d c) { return _mm256_addsub_pd(mul(a, b), c); }
};

#if defined(__FMA__)
struct FusedProducts
{
    static __m256 mulAdd(__m256 a, __m256 b, __m256 c) { return _mm256_fmadd_ps(a, b, c); }
    static __m256d mulAdd(__m256d a, __m256d b, __m256d c) { return _mm256_fmadd_pd(a, b, c); }
    // With -mfma the compiler turns the builtin into the one instruction.
    static float mulAdd(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
    static double mulAdd(double a, double b, double c) { return __builtin_fma(a, b, c); }
    static __m256 mulSub(__m256 a, __m256 b, __m256 c) { return _mm256_fmsub_ps(a, b, c); }
    static __m256d mulSub(__m256d a, __m256d b, __m256d c) { return _mm256_fmsub_pd(a, b, c); }
    static float mulSub(float a, float b, float c) { return mulAdd(a, b, -c); }
    static double mulSub(double a, double b, double c) { return mulAdd(a, b, -c); }
    static __m256 negMulAdd(__m256 a, __m256 b, __m256 c) { return _mm256_fnmadd_ps(a, b, c); }
    static __m256d negMulAdd(__m256d a, __m256d b, __m256d c) { return _mm256_fnmadd_pd(a, b, c); }
    static float negMulAdd(float a, float b, float c) { return mulAdd(-a, b, c); }
    static double negMulAdd(double a, double b, double c) { return mulAdd(-a, b, c); }
    static __m256 mulAddSub(__m256 a, __m256 b, __m256 c) { return _mm256_fmaddsub_ps(a, b, c); }
    static __m256d mulAddSub(__m256d a, __m256d b, __m256d c) { return _mm256_fmaddsub_pd(a, b, c); }
};

using Backend = QVNAVXFMA;
using Products = FusedProducts;
#else
using Backend = QVNAVX;
using Products = RoundedProducts;
#endif
} // namespace
