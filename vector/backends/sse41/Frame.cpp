// Alignment, lane counts, the floating-point control word, clearing, filling and swapping of
// the SSE4.1 implementation.
#include "vector/backends/sse41/SSE41Backend.h"

#include <xmmintrin.h>

#include <cstdint>
#include <initializer_list>

namespace
{
template <typename T>
void fill(T* out, T v, unsigned n)
{
    // The blocks store this register and the tail stores v itself, so all n elements get the same
    // value.
    const auto vv = broadcast(v);
    runBlocks<T, kOne<T>>(
        n, [=](auto al, unsigned i) { store(al, out + i, vv); }, [=](unsigned i) { out[i] = v; }, out);
}

// Aligned SSE loads and stores fault on an address that is not a multiple of 16, so this cannot be
// lowered.
constexpr unsigned kAlignment = 16;
} // namespace

void Backend::vClr(float* out, unsigned n) const { clearElements(out, n); }
void Backend::vClr(double* out, unsigned n) const { clearElements(out, n); }
void Backend::vFill(float* out, float v, unsigned n) const { fill(out, v, n); }
void Backend::vFill(double* out, double v, unsigned n) const { fill(out, v, n); }
void Backend::vSwap(float* a, float* b, unsigned n) const { swapElements(a, b, n); }
void Backend::vSwap(double* a, double* b, unsigned n) const { swapElements(a, b, n); }
// The name after the tilde must be the class's own: C++ allows no alias such as Backend there.
Backend::~QVNSSE41() = default;
unsigned Backend::getAlignment() const { return kAlignment; }
bool Backend::getIsAligned(const float* p) const
{
    // An address ending in hex 8 suits a double but leaves remainder 8 here, so it counts as
    // unaligned.
    return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0;
}
bool Backend::getIsAligned(const double* p) const
{
    return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0;
}
unsigned Backend::getNumParallel(const float*) const { return 4; }
unsigned Backend::getNumParallel(const double*) const { return 2; }
long Backend::getDAZFTZMask() const { return kDAZ | kFTZ; }
long Backend::getCSR() const { return static_cast<long>(_mm_getcsr()); }
// The mask drops what a 64-bit long holds above the 32-bit register. Setting a reserved bit
// faults, so start from getCSR(). The register belongs to the calling thread.
void Backend::setCSR(long csr) const { _mm_setcsr(static_cast<unsigned>(csr & 0xFFFFFFFF)); }
void Backend::setDAZFTZ(bool on) const
{
    // Two read-modify-write steps, DAZ first; no other bit changes.
    for (long bit : { kDAZ, kFTZ })
    {
        // Read again on each pass, so the second write keeps the first one's change.
        const long csr = getCSR();
        setCSR(on ? (csr | bit) : (csr & ~bit));
    }
}
