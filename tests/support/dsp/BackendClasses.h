#pragma once

#include "vector/QVNCPUDetect.h"
#include "vector/QVNDispatch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// A vector backend class as the DSP tests name it (and the regression hashes file), installed by its
// instruction-set level and FMA flag.
struct BackendClass
{
    const char* name;
    int level;
    bool fma;
};

inline constexpr BackendClass backendClasses[] = {
    { "sse41", 5, false },
    { "avx", 7, false },
    { "avx_fma", 7, true },
    { "avx2_fma", 8, true },
    { "avx512f", 9, true },
};

inline void PrintTo(const BackendClass& backend, std::ostream* out)
{
    *out << backend.name;
}

inline std::string backendClassName(const ::testing::TestParamInfo<BackendClass>& info)
{
    return info.param.name;
}

// Each case runs with its backend class installed and the default put back after; skipped on a
// processor that lacks the class.
class WithBackendClass : public ::testing::TestWithParam<BackendClass>
{
protected:
    void SetUp() override
    {
        const BackendClass& backend = GetParam();
        if (QVNCPUDetect::instrset_detect() < backend.level || (backend.fma && !QVNCPUDetect::hasFMA3()))
            GTEST_SKIP() << "the processor lacks " << backend.name;
        ASSERT_TRUE(vQVN_vSSETestInit(backend.level, backend.fma));
    }
    void TearDown() override { ASSERT_TRUE(vQVN_wrapperReset()); }
};
