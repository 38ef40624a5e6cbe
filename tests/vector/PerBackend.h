#pragma once

#include "SupportedBackends.h"

#include <gtest/gtest.h>

#include <ostream>

// The backends of this processor, made once for the whole test program.
inline const std::vector<SupportedBackend>& theSupportedBackends()
{
    static const std::vector<SupportedBackend> backends = supportedBackends();
    return backends;
}

// A suite that runs once per backend: `class Suite : public PerBackend {};`,
// QVN_INSTANTIATE_PER_BACKEND(Suite), then TEST_P(Suite, Name) using backend and simd. Each
// instance is named by its class, so a failure and a filter (--gtest_filter=*/QVNAVX2FMA)
// say which backend.
class PerBackend : public ::testing::TestWithParam<const SupportedBackend*>
{
protected:
    const SupportedBackend& backend = *GetParam();
    const QVNSIMD& simd = *backend.simd;
    // QVNSSE41, the backend every other is held to where their formulas match.
    static const SupportedBackend& reference() { return theSupportedBackends().front(); }
};

inline bool anyBackend(const SupportedBackend&) { return true; }

inline std::vector<const SupportedBackend*> supportedBackendParams(bool (*wanted)(const SupportedBackend&))
{
    std::vector<const SupportedBackend*> params;
    for (const auto& backend : theSupportedBackends())
        if (wanted(backend))
            params.push_back(&backend);
    return params;
}

// Test listings (and so CTest's names) show the class, not the address.
inline void PrintTo(const SupportedBackend* backend, std::ostream* out) { *out << backend->name; }

inline std::string backendParamName(const ::testing::TestParamInfo<const SupportedBackend*>& info)
{
    return info.param->name;
}

// One instance per backend for which wanted(backend) holds; a processor may run none of them.
#define QVN_INSTANTIATE_FOR_BACKENDS(Suite, wanted)                                                \
    GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Suite);                                          \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(supportedBackendParams(wanted)), \
                             backendParamName)
#define QVN_INSTANTIATE_PER_BACKEND(Suite) QVN_INSTANTIATE_FOR_BACKENDS(Suite, anyBackend)
