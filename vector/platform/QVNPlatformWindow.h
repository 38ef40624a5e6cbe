#pragma once

// Our own stand-in for the platform's Hann window routine in its plain form, computed in
// the element type: w[i] = 0.5 · (1 − cos(2πi/n)), i = 0 … n − 1.

#include <cmath>

namespace qvnplatform
{
template <typename T>
void hann_window(T* w, unsigned n)
{
    const T twoPi = static_cast<T>(6.283185307179586);
    for (unsigned i = 0; i < n; ++i)
        w[i] = T(0.5) * (T(1) - std::cos(twoPi * static_cast<T>(i) / static_cast<T>(n)));
}
} // namespace qvnplatform
