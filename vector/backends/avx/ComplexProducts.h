#pragma once

// The complex products both complex families round alike: QVNAVXFMA fuses the product with
// A's real part into the sum or difference after it; the product with A's imaginary part is
// rounded on its own. Included after AVXBackend.h.

namespace
{
// Real and imaginary part of a·b, one element and one vector of elements.
template <typename T>
T productReal(T ar, T ai, T br, T bi)
{
    return Products::mulSub(ar, br, ai * bi);
}
template <typename T>
T productImag(T ar, T ai, T br, T bi)
{
    return Products::mulAdd(ar, bi, ai * br);
}

template <typename T>
Vec<T> productRealLanes(Vec<T> ar, Vec<T> ai, Vec<T> br, Vec<T> bi)
{
    return Products::mulSub(ar, br, mul(ai, bi));
}
template <typename T>
Vec<T> productImagLanes(Vec<T> ar, Vec<T> ai, Vec<T> br, Vec<T> bi)
{
    return Products::mulAdd(ar, bi, mul(ai, br));
}

// The tail of the three multiply-accumulate members: the real part adds the accumulator
// before subtracting ai·bi, the imaginary part adds it after the full product.
template <typename T>
void accumulateTail(T ar, T ai, T br, T bi, T& cr, T& ci)
{
    const T re = Products::negMulAdd(ai, bi, Products::mulAdd(ar, br, cr));
    const T im = productImag(ar, ai, br, bi) + ci;
    cr = re;
    ci = im;
}
} // namespace
