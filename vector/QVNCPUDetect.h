#pragma once

#include <cstdint>

// Where the processor's identification comes from. The hardware source is used in
// the library; tests inject a fake one to walk the detection ladder.
class QVNCPUIDSource
{
public:
    struct Registers
    {
        std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    };

    virtual ~QVNCPUIDSource() = default;
    virtual Registers cpuid(std::uint32_t leaf) const = 0; // subleaf 0
    virtual std::uint64_t xgetbv0() const = 0;             // XCR0

    static const QVNCPUIDSource& hardware();
};

// Instruction-set level of the processor: 0 none usable, 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3,
// 5 SSE4.1, 6 SSE4.2 and POPCNT, 7 AVX, 8 AVX2, 9 AVX-512.
struct QVNCPUDetect
{
    // Level of the running processor, computed once and cached.
    static int instrset_detect();
    static bool hasFMA3();
    static bool hasFMA4();
    static bool hasXOP();

    // The same ladder on any identification source, uncached.
    static int instrset_detect(const QVNCPUIDSource& source);
    static bool hasFMA3(const QVNCPUIDSource& source);
    static bool hasFMA4(const QVNCPUIDSource& source);
    static bool hasXOP(const QVNCPUIDSource& source);
};
