#pragma once

#include "vector/QVNCPUDetect.h"
#include "vector/QVNDispatch.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// Every implementation this processor runs, one per class, the reference QVNSSE41 first:
// the same cases run on each, so a new backend is tested by the suite that exists. An
// FMA class is first reached with fma true, so that flag says whether it fuses.
struct SupportedBackend
{
    std::unique_ptr<QVNSIMD> simd;
    std::string name; // the class name, QVNSSE41 to QVNAVX512F
    bool fused;       // computes the product-and-sum pairs of the fused families as one fma
    int level;        // with fused, what vQVN_vSSETestInit takes to install this class
};

inline std::string classNameOf(const QVNSIMD& simd)
{
    std::string name = typeid(simd).name();
    while (!name.empty() && name.front() >= '0' && name.front() <= '9')
        name.erase(name.begin()); // the mangled length prefix
    return name;
}

inline std::vector<SupportedBackend> supportedBackends()
{
    std::vector<SupportedBackend> result;
    const int level = QVNCPUDetect::instrset_detect();
    for (int candidate = 5; candidate <= 9; ++candidate)
        for (bool fma : { false, true })
        {
            if (candidate > level || (fma && !QVNCPUDetect::hasFMA3()))
                continue;
            auto simd = GetSIMDFor(candidate, fma);
            const std::string name = classNameOf(*simd);
            bool seen = false;
            for (const auto& b : result)
                seen = seen || b.name == name;
            if (!seen)
                result.push_back({ std::move(simd), name, fma, candidate });
        }
    return result;
}
