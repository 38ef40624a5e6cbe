// Alignment, lane counts and the floating-point control word.
#include "vector/backends/sse41/QVNSSE41.h"

#include <xmmintrin.h>

#include <cstdint>
#include <initializer_list>

namespace
{
constexpr unsigned kAlignment = 16;
constexpr long kDAZ = 0x0040;
constexpr long kFTZ = 0x8000;
} // namespace

QVNSSE41::~QVNSSE41() = default;

unsigned QVNSSE41::getAlignment() const { return kAlignment; }

bool QVNSSE41::getIsAligned(const float* p) const
{
    return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0;
}

bool QVNSSE41::getIsAligned(const double* p) const
{
    return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0;
}

unsigned QVNSSE41::getNumParallel(const float*) const { return 4; }
unsigned QVNSSE41::getNumParallel(const double*) const { return 2; }

long QVNSSE41::getDAZFTZMask() const { return kDAZ | kFTZ; }

long QVNSSE41::getCSR() const { return static_cast<long>(_mm_getcsr()); }

void QVNSSE41::setCSR(long csr) const { _mm_setcsr(static_cast<unsigned>(csr & 0xFFFFFFFF)); }

void QVNSSE41::setDAZFTZ(bool on) const
{
    // Two read-modify-write steps, DAZ first; no other bit changes.
    for (long bit : { kDAZ, kFTZ })
    {
        const long csr = getCSR();
        setCSR(on ? (csr | bit) : (csr & ~bit));
    }
}
