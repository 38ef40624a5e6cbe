// Multiply-add compounds, the crossfade and mid/side of the SSE4.1 implementation: every
// product and sum rounded on its own. Blocks are fixed per operation; the tail runs the same
// formula in scalar code, except the crossfade, whose tail groups its sums differently.
#include "vector/backends/sse41/SSE41Backend.h"

namespace
{
// A fade of 0 gives b and a fade of 1 gives a, up to rounding. With float a = 1, b = 16777216 and
// f = 1, the blocks compute (1 + 16777216) − 16777216 = 0, because the sum rounds back to
// 16777216; the tail computes (1 − 16777216) + 16777216 = 1. The gap grows with the size of b
// against a, so where an element falls, in a block or in the tail, is part of its result.
template <typename T>
void crossfade(const T* a, const T* b, const T* f, T* out, unsigned n)
{
    // Two groupings of b + f·(a − b): the tail's may differ from the blocks' in the last bit.
    ternary<T, kTwo<T>>(
        a, b, f, out, n, [](auto va, auto vb, auto vf) { return sub(add(mul(va, vf), vb), mul(vb, vf)); },
        [](T va, T vb, T vf) { return (vf * va - vf * vb) + vb; });
}
} // namespace

void Backend::vAddMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    // Both lambdas must keep the same grouping, or an element's value would depend on whether it
    // falls in a block or in the tail. The sum comes first and can overflow by itself: x = y =
    // 3e38f with z = 0 gives infinity · 0, a NaN, not 0.
    ternary<float, 4>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(add(x, y), z); },
        [](float x, float y, float z) { return (x + y) * z; });
}
void Backend::vAddMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    ternary<double, 2>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(add(x, y), z); },
        [](double x, double y, double z) { return (x + y) * z; });
}
void Backend::vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n) const
{
    crossfade(a, b, fade, out, n);
}
void Backend::vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n) const
{
    crossfade(a, b, fade, out, n);
}
// The product is rounded before the sum. For float x = y = 4097 and z = −16785408, the exact
// product 16785409 rounds to 16785408 and the result is 0; a fused multiply-add would give 1. The
// tail's x * y + z must therefore be built without fusing, or it would part from the blocks.
void Backend::vMulAdd(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    ternary<float, 4>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return add(mul(x, y), z); },
        [](float x, float y, float z) { return x * y + z; });
}
void Backend::vMulAdd(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    ternary<double, 2>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return add(mul(x, y), z); },
        [](double x, double y, double z) { return x * y + z; });
}
// The order of the operands matters at the ends of the range: float 1e30, 1e30, 1e-30 overflows in
// the first product and stays infinite, while 1e30, 1e-30, 1e30 gives about 1e30.
void Backend::vMulMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    ternary<float, 8>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(mul(x, y), z); },
        [](float x, float y, float z) { return (x * y) * z; });
}
void Backend::vMulMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    ternary<double, 4>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(mul(x, y), z); },
        [](double x, double y, double z) { return (x * y) * z; });
}
void Backend::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out,
                         unsigned n) const
{
    // The lambda names shift by one letter against the parameters: w, x, y, z stand for a, b, c,
    // d, so the pairs are a · b and c · d.
    quaternary<float, 4>(
        a, b, c, d, out, n, [](auto w, auto x, auto y, auto z) { return add(mul(w, x), mul(y, z)); },
        [](float w, float x, float y, float z) { return w * x + y * z; });
}
void Backend::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out,
                         unsigned n) const
{
    quaternary<double, 2>(
        a, b, c, d, out, n, [](auto w, auto x, auto y, auto z) { return add(mul(w, x), mul(y, z)); },
        [](double w, double x, double y, double z) { return w * x + y * z; });
}
void Backend::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out,
                         unsigned n) const
{
    // A plain loop with one formula for all elements, so there is no border between blocks and
    // tail. Each element is read before its output is written, so out may be any of the inputs; an
    // output shifted against an input, such as out = a + 1, would feed results back into later
    // elements.
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] * b[i] - c[i] * d[i];
}
void Backend::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out,
                         unsigned n) const
{
    // With a = c and b = d the result is exactly 0 for finite products, since both are rounded
    // alike; fusing one of them into the subtraction would leave its rounding error behind.
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] * b[i] - c[i] * d[i];
}
void Backend::vMulSub(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    // The product is rounded before c is subtracted, as in vMulAdd before its sum.
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] * b[i] - c[i];
}
void Backend::vMulSub(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = a[i] * b[i] - c[i];
}
void Backend::vsMulAdd(const float* a, float s, const float* b, float* out, unsigned n) const
{
    // The scalar is spread over the lanes once, outside the loop; the tail uses s itself, so both
    // parts multiply by the same value.
    const auto vs = broadcast(s);
    binary<float, 8>(
        a, b, out, n, [=](auto x, auto y) { return add(mul(x, vs), y); }, [=](float x, float y) { return x * s + y; });
}
void Backend::vsMulAdd(const double* a, double s, const double* b, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    binary<double, 2>(
        a, b, out, n, [=](auto x, auto y) { return add(mul(x, vs), y); }, [=](double x, double y) { return x * s + y; });
}
void Backend::vsMulsAdd(const float* a, float s1, float s2, float* out, unsigned n) const
{
    // s1 scales and s2 is the offset: a = 2, s1 = 3, s2 = 1 gives 7. Swapping them would compile
    // without a warning.
    const auto v1 = broadcast(s1), v2 = broadcast(s2);
    unary<float, 4>(
        a, out, n, [=](__m128 v) { return add(mul(v, v1), v2); }, [=](float v) { return v * s1 + s2; });
}
void Backend::vsMulsAdd(const double* a, double s1, double s2, double* out, unsigned n) const
{
    const auto v1 = broadcast(s1), v2 = broadcast(s2);
    unary<double, 2>(
        a, out, n, [=](__m128d v) { return add(mul(v, v1), v2); }, [=](double v) { return v * s1 + s2; });
}
void Backend::vsMulsMulAdd(const float* a, float sa, const float* b, float sb, float* out, unsigned n) const
{
    // Each factor follows its own array in the parameter list: a = 4, sa = 0.25, b = 8, sb = 0.75
    // gives 1 + 6 = 7.
    const auto va = broadcast(sa), vb = broadcast(sb);
    binary<float, 4>(
        a, b, out, n, [=](auto x, auto y) { return add(mul(x, va), mul(y, vb)); },
        [=](float x, float y) { return x * sa + y * sb; });
}
void Backend::vsMulsMulAdd(const double* a, double sa, const double* b, double sb, double* out, unsigned n) const
{
    const auto va = broadcast(sa), vb = broadcast(sb);
    binary<double, 2>(
        a, b, out, n, [=](auto x, auto y) { return add(mul(x, va), mul(y, vb)); },
        [=](double x, double y) { return x * sa + y * sb; });
}
void Backend::vSubMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    // The difference is taken before scaling. Multiplying out to x · z − y · z would round two
    // large products and could lose a small difference between close inputs.
    ternary<float, 8>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(sub(x, y), z); },
        [](float x, float y, float z) { return (x - y) * z; });
}
void Backend::vSubMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    ternary<double, 4>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(sub(x, y), z); },
        [](double x, double y, double z) { return (x - y) * z; });
}
void Backend::vSubsMul(const float* a, const float* b, float s, float* out, unsigned n) const
{
    // Same grouping as vSubMul, with one factor for all elements in place of the third array.
    const auto vs = broadcast(s);
    binary<float, 4>(
        a, b, out, n, [=](auto x, auto y) { return mul(sub(x, y), vs); }, [=](float x, float y) { return (x - y) * s; });
}
void Backend::vSubsMul(const double* a, const double* b, double s, double* out, unsigned n) const
{
    const auto vs = broadcast(s);
    binary<double, 2>(
        a, b, out, n, [=](auto x, auto y) { return mul(sub(x, y), vs); }, [=](double x, double y) { return (x - y) * s; });
}
void Backend::vMidSide(const float* a, const float* b, float* out1, float* out2, unsigned n, bool half) const
{
    // No arithmetic happens here: the shared helper does the work and gets half unchanged.
    midSide(a, b, out1, out2, n, half);
}
void Backend::vMidSide(const double* a, const double* b, double* out1, double* out2, unsigned n, bool half) const
{
    midSide(a, b, out1, out2, n, half);
}
