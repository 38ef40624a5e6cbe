#include "vector/QVNDispatch.h"

#include "vector/QVNCPUDetect.h"
#include "vector/backends/avx/QVNAVX.h"
#include "vector/backends/avx/QVNAVXFMA.h"
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/QVNAVX512F.h"
#include "vector/backends/sse41/QVNSSE41.h"

#include <stdexcept>

std::unique_ptr<QVNSIMD> GetSIMDFor(int level, bool fma)
{
    if (level < 5)
        return nullptr;
    if (level < 7)
        return std::make_unique<QVNSSE41>();
    if (level >= 9 && fma)
        return std::make_unique<QVNAVX512F>();
    if (level >= 8 && fma)
        return std::make_unique<QVNAVX2FMA>();
    if (fma)
        return std::make_unique<QVNAVXFMA>();
    return std::make_unique<QVNAVX>();
}

std::unique_ptr<QVNSIMD> CreateSIMDForProcessor(int level, bool fma)
{
    auto simd = GetSIMDFor(level, fma);
    if (!simd)
        throw std::runtime_error("vQVN: CPU does not support SSE3");
    return simd;
}

std::unique_ptr<QVNSIMD> CreateDefaultSIMD()
{
    return CreateSIMDForProcessor(QVNCPUDetect::instrset_detect(), QVNCPUDetect::hasFMA3());
}

// Initialised ahead of every default-priority static initialiser of the program, so other
// translation units' static objects may use the vector library; destroyed after them all.
// Defined here, beside the dispatch functions, so the linker always keeps the initialiser.
__attribute__((init_priority(101))) std::unique_ptr<QVNSIMD> gQVNSIMD = CreateDefaultSIMD();

bool vQVN_vSSETestInit(int level, bool fma)
{
    if (level < 5 || QVNCPUDetect::instrset_detect() < level)
        return false;
    if (fma && !QVNCPUDetect::hasFMA3())
        return false;
    gQVNSIMD.reset();
    gQVNSIMD = GetSIMDFor(level, fma);
    return true;
}

bool vQVN_wrapperReset() { return vQVN_vSSETestInit(QVNCPUDetect::instrset_detect(), QVNCPUDetect::hasFMA3()); }

void vQVN_vInit() {}
