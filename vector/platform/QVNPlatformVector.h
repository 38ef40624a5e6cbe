#pragma once

// Our own stand-ins for the platform vector routines the library was designed around,
// with their documented results: strides in elements (negative runs backwards from the
// given pointer), extremes report the first index found in scan order.

namespace qvnplatform
{
template <typename T>
void vfilli(T value, T* out, long stride, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[long(i) * stride] = value;
}
} // namespace qvnplatform
