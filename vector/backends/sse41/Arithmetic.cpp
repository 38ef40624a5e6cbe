// Element-wise arithmetic of the SSE4.1 implementation.
#include "vector/backends/sse41/QVNSSE41.h"
#include "vector/backends/sse41/SSE41Lanes.h"

#include <cstring>

namespace
{
template <typename T>
void fill(T* out, T v, unsigned n)
{
    const auto vv = broadcast(v);
    runBlocks<T, kLanes<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, vv); }, [=](unsigned i) { out[i] = v; }, out);
}
} // namespace

void QVNSSE41::vClr(float* out, unsigned n) const
{
    if (n != 0)
        std::memset(out, 0, sizeof(float) * n);
}
void QVNSSE41::vClr(double* out, unsigned n) const
{
    if (n != 0)
        std::memset(out, 0, sizeof(double) * n);
}
void QVNSSE41::vFill(float* out, float v, unsigned n) const { fill(out, v, n); }
void QVNSSE41::vFill(double* out, double v, unsigned n) const { fill(out, v, n); }
