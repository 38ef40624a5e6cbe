// Alignment, lane counts, the floating-point control word, clearing, filling and swapping.
#include "vector/backends/avx2fma/AVX2Backend.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"

#include <initializer_list>

namespace
{
// kWideBits counts bits, so this is the size of one wide register in bytes: 256 gives 32, 512
// gives 64.
constexpr unsigned kAlignment = kWideBits / 8;
} // namespace

Backend::~Backend() = default;

unsigned Backend::getAlignment() const { return kAlignment; }

// Tests the address against the full register size, so a 16-byte boundary alone isn't enough; a
// null pointer counts as aligned.
bool Backend::getIsAligned(const float* p) const { return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0; }

bool Backend::getIsAligned(const double* p) const { return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0; }

unsigned Backend::getNumParallel(const float*) const { return kLanes<kWideBits, float>; }
unsigned Backend::getNumParallel(const double*) const { return kLanes<kWideBits, double>; }

long Backend::getDAZFTZMask() const { return kDAZ | kFTZ; }

long Backend::getCSR() const { return static_cast<long>(_mm_getcsr()); }

// The mask keeps the low 32 bits, the size of the control register, where long has 64. Setting a
// reserved bit makes the processor fault, so callers should start from a value getCSR returned.
void Backend::setCSR(long csr) const { _mm_setcsr(static_cast<unsigned>(csr & 0xFFFFFFFF)); }

void Backend::setDAZFTZ(bool on) const
{
    // Two read-modify-write steps, DAZ first; no other bit changes.
    for (long bit : { kDAZ, kFTZ })
    {
        // Read afresh in each pass, so the second write keeps the change made by the first.
        const long csr = getCSR();
        setCSR(on ? (csr | bit) : (csr & ~bit));
    }
}

void Backend::vClr(float* out, unsigned n) const { clearKernel<kLanes<kWideBits, float>>(out, n); }
void Backend::vClr(double* out, unsigned n) const { clearKernel<kLanes<kWideBits, double>>(out, n); }
void Backend::vFill(float* out, float v, unsigned n) const
{
    fillKernel<kWideBits, kLanes<kWideBits, float>>(out, v, n);
}
void Backend::vFill(double* out, double v, unsigned n) const
{
    fillKernel<kWideBits, kLanes<kWideBits, double>>(out, v, n);
}
void Backend::vSwap(float* a, float* b, unsigned n) const { swapElements(a, b, n); }
void Backend::vSwap(double* a, double* b, unsigned n) const { swapElements(a, b, n); }
