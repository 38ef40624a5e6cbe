#include "vector/QVNCPUDetect.h"

#include <cpuid.h>

#include <initializer_list>

namespace
{
class HardwareCPUID final : public QVNCPUIDSource
{
public:
    Registers cpuid(std::uint32_t leaf) const override
    {
        Registers r;
        __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
        return r;
    }

    // Only called after OSXSAVE was seen, so the instruction exists.
    std::uint64_t xgetbv0() const override
    {
        std::uint32_t lo = 0, hi = 0;
        __asm__ volatile("xgetbv"
                         : "=a"(lo), "=d"(hi)
                         : "c"(0));
        return (std::uint64_t(hi) << 32) | lo;
    }
};

constexpr bool bit(std::uint32_t value, int index) { return (value >> index) & 1u; }

// Set while the load-time initialiser runs; afterwards only read.
int cachedLevel = -1;
} // namespace

const QVNCPUIDSource& QVNCPUIDSource::hardware()
{
    static const HardwareCPUID source;
    return source;
}

int QVNCPUDetect::instrset_detect(const QVNCPUIDSource& source)
{
    const std::uint32_t highestLeaf = source.cpuid(0).eax;
    if (highestLeaf == 0)
        return 0;

    const auto leaf1 = source.cpuid(1);
    for (int required : { 0, 15, 23, 24, 25 })
        if (!bit(leaf1.edx, required))
            return 0;
    if (!bit(leaf1.edx, 26))
        return 1;
    if (!bit(leaf1.ecx, 0))
        return 2;
    if (!bit(leaf1.ecx, 9))
        return 3;
    if (!bit(leaf1.ecx, 19))
        return 4;
    if (!(bit(leaf1.ecx, 20) && bit(leaf1.ecx, 23)))
        return 5;
    if (!bit(leaf1.ecx, 27))
        return 6;
    const std::uint64_t xcr0 = source.xgetbv0();
    if ((xcr0 & 0x6) != 0x6 || !bit(leaf1.ecx, 28))
        return 6;

    // Leaf 7 only exists when the processor reports it.
    if (highestLeaf < 7)
        return 7;
    const auto leaf7 = source.cpuid(7);
    if (!bit(leaf7.ebx, 5))
        return 7;

    // AVX-512 needs the foundation flag and the operating system's opmask, upper-ZMM
    // and high-ZMM state; leaf 13 alone would pick code that faults where the OS
    // has not enabled that state.
    if (highestLeaf < 13 || !bit(leaf7.ebx, 16) || (xcr0 & 0xE0) != 0xE0)
        return 8;
    const auto leaf13 = source.cpuid(13);
    return (leaf13.eax & 0x60) == 0x60 ? 9 : 8;
}

bool QVNCPUDetect::hasFMA3(const QVNCPUIDSource& source)
{
    return instrset_detect(source) >= 7 && bit(source.cpuid(1).ecx, 12);
}

bool QVNCPUDetect::hasFMA4(const QVNCPUIDSource& source)
{
    return instrset_detect(source) >= 7 && bit(source.cpuid(0x80000001).ecx, 16);
}

bool QVNCPUDetect::hasXOP(const QVNCPUIDSource& source)
{
    return instrset_detect(source) >= 7 && bit(source.cpuid(0x80000001).ecx, 11);
}

int QVNCPUDetect::instrset_detect()
{
    if (cachedLevel < 0)
        cachedLevel = instrset_detect(QVNCPUIDSource::hardware());
    return cachedLevel;
}

bool QVNCPUDetect::hasFMA3()
{
    return instrset_detect() >= 7 && bit(QVNCPUIDSource::hardware().cpuid(1).ecx, 12);
}

bool QVNCPUDetect::hasFMA4()
{
    return instrset_detect() >= 7 && bit(QVNCPUIDSource::hardware().cpuid(0x80000001).ecx, 16);
}

bool QVNCPUDetect::hasXOP()
{
    return instrset_detect() >= 7 && bit(QVNCPUIDSource::hardware().cpuid(0x80000001).ecx, 11);
}
