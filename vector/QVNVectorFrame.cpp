// Alignment, lane and control-word functions of the exported API.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

// Answers alignment and lane queries from the current implementation, and exposes denormal control
// and the processor's pause hint.
unsigned vQVN_alignment() { return gQVNSIMD->getAlignment(); }

bool vQVN_isAligned(const void* p)
{
    // The mask works only for a power of two: alignment 32 gives mask 31.
    return (reinterpret_cast<std::uintptr_t>(p) & (vQVN_alignment() - 1)) == 0;
}

// Reports at least 16 floats, or 8 doubles below, 64 bytes either way.
unsigned vQVN_getNumParallel(const float* p) { return std::max(std::max(gQVNSIMD->getNumParallel(p), 1u), 16u); }

unsigned vQVN_getNumParallel(const double* p) { return std::max(std::max(gQVNSIMD->getNumParallel(p), 1u), 8u); }

void vQVN_setDAZFTZ(bool on) { gQVNSIMD->setDAZFTZ(on); }

void vQVN_pause() { _mm_pause(); }
