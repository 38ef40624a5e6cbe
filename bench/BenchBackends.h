#pragma once

#include "vector/QVNCPUDetect.h"
#include "vector/QVNDispatch.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// One vector backend this processor runs: how to install it (vQVN_vSSETestInit) and the
// object itself, for benchmarks that call it directly.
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
    const int level = QVNCPUDetect::instrset_detect();
    for (int candidate = 5; candidate <= level && candidate <= 9; ++candidate)
        for (bool fma : { false, true })
        {
            if (fma && !QVNCPUDetect::hasFMA3())
                continue;
            std::shared_ptr<QVNSIMD> simd = GetSIMDFor(candidate, fma);
            std::string name = typeid(*simd).name();
            while (!name.empty() && name.front() >= '0' && name.front() <= '9')
                name.erase(name.begin()); // the mangled length prefix
            bool seen = false;
            for (const auto& b : result)
                seen = seen || b.name == name;
            if (!seen)
                result.push_back({ candidate, fma, simd, name });
        }
    return result;
}
