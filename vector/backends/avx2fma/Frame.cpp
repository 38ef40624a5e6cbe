// Alignment, lane counts, the floating-point control word, clearing, filling and swapping.
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/AVX2Lanes.h"
#include "vector/backends/avx2fma/ElementwiseKernels.h"

#include <initializer_list>

namespace
{
constexpr unsigned kAlignment = 32;
constexpr long kDAZ = 0x0040;
constexpr long kFTZ = 0x8000;
} // namespace

QVNAVX2FMA::~QVNAVX2FMA() = default;

unsigned QVNAVX2FMA::getAlignment() const { return kAlignment; }

bool QVNAVX2FMA::getIsAligned(const float* p) const { return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0; }

bool QVNAVX2FMA::getIsAligned(const double* p) const { return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0; }

unsigned QVNAVX2FMA::getNumParallel(const float*) const { return 8; }
unsigned QVNAVX2FMA::getNumParallel(const double*) const { return 4; }

long QVNAVX2FMA::getDAZFTZMask() const { return kDAZ | kFTZ; }

long QVNAVX2FMA::getCSR() const { return static_cast<long>(_mm_getcsr()); }

void QVNAVX2FMA::setCSR(long csr) const { _mm_setcsr(static_cast<unsigned>(csr & 0xFFFFFFFF)); }

void QVNAVX2FMA::setDAZFTZ(bool on) const
{
    // Two read-modify-write steps, DAZ first; no other bit changes.
    for (long bit : { kDAZ, kFTZ })
    {
        const long csr = getCSR();
        setCSR(on ? (csr | bit) : (csr & ~bit));
    }
}

void QVNAVX2FMA::vClr(float* out, unsigned n) const { clearKernel<8>(out, n); }
void QVNAVX2FMA::vClr(double* out, unsigned n) const { clearKernel<4>(out, n); }
void QVNAVX2FMA::vFill(float* out, float v, unsigned n) const { fillKernel<256, 8>(out, v, n); }
void QVNAVX2FMA::vFill(double* out, double v, unsigned n) const { fillKernel<256, 4>(out, v, n); }
void QVNAVX2FMA::vSwap(float* a, float* b, unsigned n) const { swapKernel(a, b, n); }
void QVNAVX2FMA::vSwap(double* a, double* b, unsigned n) const { swapKernel(a, b, n); }
