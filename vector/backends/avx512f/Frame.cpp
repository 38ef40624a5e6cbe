// Alignment, lane counts, the floating-point control word, clearing, filling and swapping.
#include "vector/backends/avx512f/QVNAVX512F.h"
#include "vector/backends/avx512f/AVX512Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"

#include <initializer_list>

namespace
{
// Reports the 64-byte alignment and lane counts of 512-bit vectors, controls the denormal bits of
// the SSE control register, and forwards clearing, filling and swapping to kernels. setDAZFTZ
// works through getCSR and setCSR, which a caller can also use to save the register and restore it
// later. That register belongs to the calling thread, so a change made here does not reach threads
// already running.
constexpr unsigned kAlignment = 64;
constexpr long kDAZ = 0x0040;
constexpr long kFTZ = 0x8000;
} // namespace

QVNAVX512F::~QVNAVX512F() = default;

unsigned QVNAVX512F::getAlignment() const { return kAlignment; }

bool QVNAVX512F::getIsAligned(const float* p) const { return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0; }

bool QVNAVX512F::getIsAligned(const double* p) const { return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0; }

// The pointer only selects the overload: 512 / 32 gives 16 floats, 512 / 64 gives 8 doubles.
unsigned QVNAVX512F::getNumParallel(const float*) const { return 16; }
unsigned QVNAVX512F::getNumParallel(const double*) const { return 8; }

long QVNAVX512F::getDAZFTZMask() const { return kDAZ | kFTZ; }

long QVNAVX512F::getCSR() const { return static_cast<long>(_mm_getcsr()); }

void QVNAVX512F::setCSR(long csr) const { _mm_setcsr(static_cast<unsigned>(csr & 0xFFFFFFFF)); }

void QVNAVX512F::setDAZFTZ(bool on) const
{
    // Two read-modify-write steps, DAZ first; no other bit changes.
    for (long bit : { kDAZ, kFTZ })
    {
        // Read afresh in each pass, so the second write keeps the bit the first one changed.
        const long csr = getCSR();
        setCSR(on ? (csr | bit) : (csr & ~bit));
    }
}

void QVNAVX512F::vClr(float* out, unsigned n) const { clearKernel<16>(out, n); }
void QVNAVX512F::vClr(double* out, unsigned n) const { clearKernel<8>(out, n); }
void QVNAVX512F::vFill(float* out, float v, unsigned n) const { fillKernel<512, 16>(out, v, n); }
void QVNAVX512F::vFill(double* out, double v, unsigned n) const { fillKernel<512, 8>(out, v, n); }
void QVNAVX512F::vSwap(float* a, float* b, unsigned n) const { swapKernel(a, b, n); }
void QVNAVX512F::vSwap(double* a, double* b, unsigned n) const { swapKernel(a, b, n); }
