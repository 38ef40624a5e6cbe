#pragma once

#include "vector/SupportedBackends.h"

#include <memory>
#include <string>

// One vector backend this processor runs, as the tests enumerate them: how to install it
// (vQVN_vSSETestInit) and the object itself, for benchmarks that call it directly.
struct BenchBackend
{
    int level;
    bool fma;
    std::shared_ptr<QVNSIMD> simd;
    std::string name;
};

// Every distinct backend class this processor runs, narrowest first.
inline std::vector<BenchBackend> benchBackends()
{
    std::vector<BenchBackend> result;
    for (SupportedBackend& backend : supportedBackends())
    {
        result.push_back({ backend.level, backend.fused, std::move(backend.simd), backend.name });
    }
    return result;
}
