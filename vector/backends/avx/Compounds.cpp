// Multiply-add compounds, the crossfade and mid/side. A product directly followed by a sum
// or difference goes through Products (fused in QVNAVXFMA); where there are two products, the
// second is rounded on its own and the first fused. Members with a product but no following
// sum are the same in both classes. The crossfade b + f·(a − b) is grouped differently in
// the blocks and in the tail, so the last bit of an element can depend on whether it falls
// in a whole block.
#include "vector/backends/avx/AVXBackend.h"

namespace
{
// Blocks compute (a·f + b) − b·f, the tail b + (f·a − f·b). With a = 4, b = 2, f = 0.25 the blocks
// go 3 − 0.5 and the tail 2 + 0.5, both 2.5; on inexact values the two may round apart, so
// regrouping either one changes results.
template <typename T>
void crossfade(const T* a, const T* b, const T* f, T* out, unsigned n)
{
    ternary<T, kTwo<T>>(
        a, b, f, out, n,
        [](auto va, auto vb, auto vf) { return Products::negMulAdd(vb, vf, Products::mulAdd(va, vf, vb)); },
        [](T va, T vb, T vf) { return vb + Products::mulSub(vf, va, vf * vb); });
}

// No block structure and no alignment test: each element is independent, so unaligned
// vectors over the whole vectors and scalars for the rest give the plain loop's results.
template <typename T, typename V, typename S, typename... In>
void plainLoop(T* out, unsigned n, V vectorOp, S scalarOp, const In*... in)
{
    // Largest multiple of the lane count not above n: 19 floats give 16 and leave 3 for the scalar
    // loop. With n below one vector it is 0 and the vector loop is skipped.
    const unsigned main = n - n % kLanes<T>;
    // One vector is loaded from every input before the store, so out may be the same array as an
    // input. An out shifted by a few elements against an input could overwrite values still to be
    // read.
    for (unsigned i = 0; i < main; i += kLanes<T>)
        store(Unaligned {}, out + i, vectorOp(load(Unaligned {}, in + i)...));
    // scalarOp has to round exactly as vectorOp does, because position and n alone decide which of
    // the two computes an element.
    for (unsigned i = main; i < n; ++i)
        out[i] = scalarOp(in[i]...);
}

// a·b + c. Both lambdas go through Products, so an element is rounded the same way in a block and
// in the tail; a plain x * y + z in one of them could break that.
template <typename T>
void mulAdd(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    ternary<T, kOne<T>>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return Products::mulAdd(x, y, z); },
        [](T x, T y, T z) { return Products::mulAdd(x, y, z); });
}

template <typename T>
void mulSub(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    // The arrays come last because plainLoop takes its inputs as a trailing pack. Their order
    // there is the order of the lambda parameters, so c is the value subtracted.
    plainLoop(
        out, n, [](auto x, auto y, auto z) { return Products::mulSub(x, y, z); },
        [](T x, T y, T z) { return Products::mulSub(x, y, z); }, a, b, c);
}

// Sum first, then product, each rounded. Expanding to a·c + b·c would round differently.
template <typename T>
void addMul(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    ternary<T, kOne<T>>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(add(x, y), z); },
        [](T x, T y, T z) { return (x + y) * z; });
}

// (a − b)·c, so 5, 3 and 4 give 8. Elements do not depend on each other: the two-vector block
// decides how many fall to the tail, not their values.
template <typename T>
void subMul(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    ternary<T, kTwo<T>>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(sub(x, y), z); },
        [](T x, T y, T z) { return (x - y) * z; });
}

template <typename T>
void subsMul(const T* a, const T* b, T s, T* out, unsigned n)
{
    // Broadcast once, ahead of the loop. Blocks multiply by vs and the tail by s itself, so the
    // two must stay the same number.
    const auto vs = broadcast(s);
    binary<T, kOne<T>>(
        a, b, out, n, [=](auto x, auto y) { return mul(sub(x, y), vs); }, [=](T x, T y) { return (x - y) * s; });
}

// The grouping (a·b)·c is part of the result. For floats 1e30, 1e30 and 1e-30 the first product
// overflows to infinity and stays there, while a·(b·c) would give about 1e30.
template <typename T>
void mulMul(const T* a, const T* b, const T* c, T* out, unsigned n)
{
    ternary<T, kTwo<T>>(
        a, b, c, out, n, [](auto x, auto y, auto z) { return mul(mul(x, y), z); },
        [](T x, T y, T z) { return (x * y) * z; });
}

// a·b + c·d, with c·d rounded first and a·b joined to it through Products. Swapping the two pairs
// can therefore change the last bit in the fused class.
template <typename T>
void mulMulAdd(const T* a, const T* b, const T* c, const T* d, T* out, unsigned n)
{
    quaternary<T, kOne<T>>(
        a, b, c, d, out, n, [](auto w, auto x, auto y, auto z) { return Products::mulAdd(w, x, mul(y, z)); },
        [](T w, T x, T y, T z) { return Products::mulAdd(w, x, y * z); });
}

// a·b − c·d, with c·d rounded first. When both pairs are equal, QVNAVX gives 0 for finite
// products, but the fused class can leave the small rounding error of c·d.
template <typename T>
void mulMulSub(const T* a, const T* b, const T* c, const T* d, T* out, unsigned n)
{
    plainLoop(
        out, n, [](auto w, auto x, auto y, auto z) { return Products::mulSub(w, x, mul(y, z)); },
        [](T w, T x, T y, T z) { return Products::mulSub(w, x, y * z); }, a, b, c, d);
}

// vsMulAdd runs two vectors per block for float and one for double.
template <typename T>
constexpr unsigned kScaledMulAddBlock = sizeof(T) == 4 ? 16 : 4;

template <typename T>
void sMulAdd(const T* a, T s, const T* b, T* out, unsigned n)
{
    const auto vs = broadcast(s);
    // 20 floats make one block of 16 and a tail of 4; 20 doubles make five blocks and no tail.
    // Both paths round alike, so the split does not show in the output.
    binary<T, kScaledMulAddBlock<T>>(
        a, b, out, n, [=](auto x, auto y) { return Products::mulAdd(x, vs, y); },
        [=](T x, T y) { return Products::mulAdd(x, s, y); });
}

template <typename T>
void sMulsAdd(const T* a, T s1, T s2, T* out, unsigned n)
{
    const auto v1 = broadcast(s1), v2 = broadcast(s2);
    unary<T, kOne<T>>(
        a, out, n, [=](auto x) { return Products::mulAdd(x, v1, v2); },
        [=](T x) { return Products::mulAdd(x, s1, s2); });
}

// sa·a + sb·b, with sb·b rounded first: 2·3 + 4·5 goes 20, then 26. The tail keeps the same
// operand order as the blocks, so both round alike.
template <typename T>
void sMulsMulAdd(const T* a, T sa, const T* b, T sb, T* out, unsigned n)
{
    const auto va = broadcast(sa), vb = broadcast(sb);
    binary<T, kOne<T>>(
        a, b, out, n, [=](auto x, auto y) { return Products::mulAdd(va, x, mul(vb, y)); },
        [=](T x, T y) { return Products::mulAdd(sa, x, sb * y); });
}
} // namespace

// T is deduced from the pointers, so the float and double overloads share one body and a change
// there reaches both. fade is not clamped: a = 4, b = 2 and fade = 1.5 give 5.
void Backend::vCrossfade(const float* a, const float* b, const float* fade, float* out, unsigned n) const
{
    crossfade(a, b, fade, out, n);
}
void Backend::vCrossfade(const double* a, const double* b, const double* fade, double* out, unsigned n) const
{
    crossfade(a, b, fade, out, n);
}
void Backend::vMidSide(const float* a, const float* b, float* out1, float* out2, unsigned n, bool half) const
{
    midSide(a, b, out1, out2, n, half);
}
void Backend::vMidSide(const double* a, const double* b, double* out1, double* out2, unsigned n, bool half) const
{
    midSide(a, b, out1, out2, n, half);
}
void Backend::vAddMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    addMul(a, b, c, out, n);
}
void Backend::vAddMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    addMul(a, b, c, out, n);
}
void Backend::vMulAdd(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    mulAdd(a, b, c, out, n);
}
void Backend::vMulAdd(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    mulAdd(a, b, c, out, n);
}
void Backend::vMulMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    mulMul(a, b, c, out, n);
}
void Backend::vMulMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    mulMul(a, b, c, out, n);
}
void Backend::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out,
                         unsigned n) const
{
    mulMulAdd(a, b, c, d, out, n);
}
void Backend::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out,
                         unsigned n) const
{
    mulMulAdd(a, b, c, d, out, n);
}
void Backend::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out,
                         unsigned n) const
{
    mulMulSub(a, b, c, d, out, n);
}
void Backend::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out,
                         unsigned n) const
{
    mulMulSub(a, b, c, d, out, n);
}
void Backend::vMulSub(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    mulSub(a, b, c, out, n);
}
void Backend::vMulSub(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    mulSub(a, b, c, out, n);
}
void Backend::vsMulAdd(const float* a, float s, const float* b, float* out, unsigned n) const
{
    sMulAdd(a, s, b, out, n);
}
void Backend::vsMulAdd(const double* a, double s, const double* b, double* out, unsigned n) const
{
    sMulAdd(a, s, b, out, n);
}
void Backend::vsMulsAdd(const float* a, float s1, float s2, float* out, unsigned n) const
{
    sMulsAdd(a, s1, s2, out, n);
}
void Backend::vsMulsAdd(const double* a, double s1, double s2, double* out, unsigned n) const
{
    sMulsAdd(a, s1, s2, out, n);
}
void Backend::vsMulsMulAdd(const float* a, float sa, const float* b, float sb, float* out, unsigned n) const
{
    sMulsMulAdd(a, sa, b, sb, out, n);
}
void Backend::vsMulsMulAdd(const double* a, double sa, const double* b, double sb, double* out, unsigned n) const
{
    sMulsMulAdd(a, sa, b, sb, out, n);
}
void Backend::vSubMul(const float* a, const float* b, const float* c, float* out, unsigned n) const
{
    subMul(a, b, c, out, n);
}
void Backend::vSubMul(const double* a, const double* b, const double* c, double* out, unsigned n) const
{
    subMul(a, b, c, out, n);
}
// s scales the difference, not b alone: 5, 3 and s = 4 give 8.
void Backend::vSubsMul(const float* a, const float* b, float s, float* out, unsigned n) const
{
    subsMul(a, b, s, out, n);
}
void Backend::vSubsMul(const double* a, const double* b, double s, double* out, unsigned n) const
{
    subsMul(a, b, s, out, n);
}
