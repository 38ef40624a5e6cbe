#pragma once

#include "vector/QVNSIMD.h"

#include <memory>

// The one implementation every vector computation goes through. Written while the
// library loads (before any other static initialiser of the program, see QVNDispatch.cpp),
// then read by every thread without a lock.
extern std::unique_ptr<QVNSIMD> gQVNSIMD;

// A new implementation for an instruction-set level (5..9, higher counts as 9) and FMA
// flag, without consulting the processor; null below level 5.
std::unique_ptr<QVNSIMD> GetSIMDFor(int level, bool fma);

// The implementation for a processor of the given level; throws std::runtime_error
// "vQVN: CPU does not support SSE3" below level 5 (SSE4.1 is what is required).
std::unique_ptr<QVNSIMD> CreateSIMDForProcessor(int level, bool fma);

// The implementation for the running processor.
std::unique_ptr<QVNSIMD> CreateDefaultSIMD();

// Replace the implementation: only while no other thread uses the library. Refuses
// (false, nothing changes) a level above the processor's or below 5, and FMA without FMA3.
bool vQVN_vSSETestInit(int level, bool fma);
// Installs a fresh implementation for the running processor.
bool vQVN_wrapperReset();
// Nothing to do: the implementation is chosen at load.
void vQVN_vInit();
