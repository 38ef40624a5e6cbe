// Alignment, lane counts, the floating-point control word, clearing, filling and swapping.
#include "vector/backends/avx/AVXBackend.h"

#include <initializer_list>

namespace
{
// The block lambda ignores its alignment tag and index because nothing is loaded. It returns the
// vector to store, whereas the tail lambda writes its element itself.
template <typename T>
void fill(T* out, T v, unsigned n)
{
    const auto vv = broadcast(v);
    mapBlocks<T, kOne<T>>(
        n, out, [=](auto, unsigned) { return vv; }, [=](unsigned i) { out[i] = v; });
}

// In bytes, the width of one 256-bit vector; it has to agree with what allAligned32 tests.
constexpr unsigned kAlignment = 32;
} // namespace

void Backend::vClr(float* out, unsigned n) const { clearElements(out, n); }
void Backend::vClr(double* out, unsigned n) const { clearElements(out, n); }
void Backend::vFill(float* out, float v, unsigned n) const { fill(out, v, n); }
void Backend::vFill(double* out, double v, unsigned n) const { fill(out, v, n); }
void Backend::vSwap(float* a, float* b, unsigned n) const { swapElements(a, b, n); }
void Backend::vSwap(double* a, double* b, unsigned n) const { swapElements(a, b, n); }
Backend::~Backend() = default;
unsigned Backend::getAlignment() const { return kAlignment; }
bool Backend::getIsAligned(const float* p) const { return allAligned32(p); }
bool Backend::getIsAligned(const double* p) const { return allAligned32(p); }
// The pointer only selects the overload and is not read, so null will do.
unsigned Backend::getNumParallel(const float*) const { return kLanes<float>; }
unsigned Backend::getNumParallel(const double*) const { return kLanes<double>; }
long Backend::getDAZFTZMask() const { return kDAZ | kFTZ; }
long Backend::getCSR() const { return static_cast<long>(_mm_getcsr()); }
// The mask keeps the low 32 bits, the width of the control register, which belongs to the calling
// thread.
void Backend::setCSR(long csr) const { _mm_setcsr(static_cast<unsigned>(csr & 0xFFFFFFFF)); }
void Backend::setDAZFTZ(bool on) const
{
    // Two read-modify-write steps, DAZ first; no other bit changes.
    for (long bit : { kDAZ, kFTZ })
    {
        // Read again on each pass: a value read once before the loop would make the FTZ write undo
        // the DAZ change.
        const long csr = getCSR();
        setCSR(on ? (csr | bit) : (csr & ~bit));
    }
}
