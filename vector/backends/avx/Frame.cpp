// Alignment, lane counts and the floating-point control word.
#include "vector/backends/avx/AVXBackend.h"

#include <initializer_list>

namespace
{
constexpr unsigned kAlignment = 32;
constexpr long kDAZ = 0x0040;
constexpr long kFTZ = 0x8000;
} // namespace

Backend::~Backend() = default;

unsigned Backend::getAlignment() const { return kAlignment; }

bool Backend::getIsAligned(const float* p) const { return allAligned32(p); }
bool Backend::getIsAligned(const double* p) const { return allAligned32(p); }

unsigned Backend::getNumParallel(const float*) const { return kLanes<float>; }
unsigned Backend::getNumParallel(const double*) const { return kLanes<double>; }

long Backend::getDAZFTZMask() const { return kDAZ | kFTZ; }

long Backend::getCSR() const { return static_cast<long>(_mm_getcsr()); }

void Backend::setCSR(long csr) const { _mm_setcsr(static_cast<unsigned>(csr & 0xFFFFFFFF)); }

void Backend::setDAZFTZ(bool on) const
{
    // Two read-modify-write steps, DAZ first; no other bit changes.
    for (long bit : { kDAZ, kFTZ })
    {
        const long csr = getCSR();
        setCSR(on ? (csr | bit) : (csr & ~bit));
    }
}
