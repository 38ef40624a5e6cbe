/*
 * Tests instruction-set detection on simulated processors, so the results do not depend on the
 * machine. A fake CPUID source starts as a fully featured processor, and each case removes one
 * thing and checks the level that detection reports. The source also records which leaves were
 * read, which lets a test prove that an unreported leaf is left alone. The closing tests link the
 * level to the creation of a backend and check the real processor.
 */
#include "vector/QVNCPUDetect.h"
#include "vector/QVNDispatch.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// A processor described leaf by leaf. Leaves above the highest standard leaf answer with
// every bit set, as stale data would, so reading one without checking shows in the result.
class FakeCPUID final : public QVNCPUIDSource
{
public:
    // Describes a processor that reaches level 9. Leaf 0 holds the highest standard leaf, leaves 1
    // and 7 the feature flags, leaf 13 the state components the processor supports, and xcr0 those
    // the operating system has enabled. Tests take features away from here.
    FakeCPUID()
    {
        leaves[0].eax = 13;
        leaves[1].edx = (1u << 0) | (1u << 15) | (1u << 23) | (1u << 24) | (1u << 25) | (1u << 26);
        leaves[1].ecx = (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20) | (1u << 23) | (1u << 27) | (1u << 28)
                        | (1u << 12);
        leaves[7].ebx = (1u << 5) | (1u << 16);
        leaves[13].eax = 0x60 | 0x7;
        xcr0 = 0xE7;
    }

    Registers cpuid(std::uint32_t leaf) const override
    {
        // Recorded before the range check, so reads of unreported leaves are noted too; the set is
        // mutable because cpuid is const.
        queried.insert(leaf);
        if (leaf < 0x80000000u && leaf > leaves.at(0).eax)
            return { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
        // Extended leaves from 0x80000000 up skip the range check above, and any leaf not
        // described reads as zeros.
        auto it = leaves.find(leaf);
        return it == leaves.end() ? Registers {} : it->second;
    }

    std::uint64_t xgetbv0() const override { return xcr0; }

    // The member pointer selects the register, so c.clear(1, &R::ecx, 28) switches off bit 28 of
    // ecx in leaf 1 and leaves the other bits set.
    void clear(std::uint32_t leaf, std::uint32_t Registers::*reg, int bit) { leaves[leaf].*reg &= ~(1u << bit); }

    std::map<std::uint32_t, Registers> leaves;
    std::uint64_t xcr0 = 0;
    mutable std::set<std::uint32_t> queried;
};

using R = QVNCPUIDSource::Registers;
} // namespace

TEST(QVNCPUDetect, LadderStopsAtTheFirstMissingFeature)
{
    struct Case
    {
        const char* what;
        void (*change)(FakeCPUID&);
        int level;
    };
    // Each level needs all the lower ones. Removing SSE2 gives 1 although SSE3 and everything
    // later is still flagged, and SSE4.2 without POPCNT stays at 5. From level 7 up the operating
    // system must also have enabled the register state.
    const Case cases[] = {
        { "everything, AVX-512 state enabled", [](FakeCPUID&) {}, 9 },
        { "highest leaf 0", [](FakeCPUID& c) { c.leaves[0].eax = 0; }, 0 },
        { "no x87", [](FakeCPUID& c) { c.clear(1, &R::edx, 0); }, 0 },
        { "no CMOV", [](FakeCPUID& c) { c.clear(1, &R::edx, 15); }, 0 },
        { "no SSE", [](FakeCPUID& c) { c.clear(1, &R::edx, 25); }, 0 },
        { "no SSE2", [](FakeCPUID& c) { c.clear(1, &R::edx, 26); }, 1 },
        { "no SSE3", [](FakeCPUID& c) { c.clear(1, &R::ecx, 0); }, 2 },
        { "no SSSE3", [](FakeCPUID& c) { c.clear(1, &R::ecx, 9); }, 3 },
        { "no SSE4.1", [](FakeCPUID& c) { c.clear(1, &R::ecx, 19); }, 4 },
        { "SSE4.1 without SSE4.2", [](FakeCPUID& c) { c.clear(1, &R::ecx, 20); }, 5 },
        { "SSE4.2 without POPCNT", [](FakeCPUID& c) { c.clear(1, &R::ecx, 23); }, 5 },
        { "no OSXSAVE", [](FakeCPUID& c) { c.clear(1, &R::ecx, 27); }, 6 },
        { "OS has not enabled AVX state", [](FakeCPUID& c) { c.xcr0 = 0x3; }, 6 },
        { "OS has not enabled SSE state", [](FakeCPUID& c) { c.xcr0 = 0xE5; }, 6 },
        { "no AVX", [](FakeCPUID& c) { c.clear(1, &R::ecx, 28); }, 6 },
        { "AVX, highest leaf 6", [](FakeCPUID& c) { c.leaves[0].eax = 6; }, 7 },
        { "no AVX2", [](FakeCPUID& c) { c.clear(7, &R::ebx, 5); }, 7 },
        { "AVX2, highest leaf 7", [](FakeCPUID& c) { c.leaves[0].eax = 7; }, 8 },
        { "AVX2, leaf 13 without opmask state", [](FakeCPUID& c) { c.leaves[13].eax = 0x20; }, 8 },
        { "leaf 13 says AVX-512 but no AVX-512F flag", [](FakeCPUID& c) { c.clear(7, &R::ebx, 16); }, 8 },
        { "AVX-512F but OS has not enabled ZMM state", [](FakeCPUID& c) { c.xcr0 = 0x7; }, 8 },
        { "AVX-512F, high-ZMM state missing", [](FakeCPUID& c) { c.xcr0 = 0x67; }, 8 },
    };
    for (const auto& c : cases)
    {
        // A new fake for each case keeps one case's change out of the next.
        FakeCPUID cpu;
        c.change(cpu);
        EXPECT_EQ(QVNCPUDetect::instrset_detect(cpu), c.level) << c.what;
    }
}

TEST(QVNCPUDetect, LeafSevenIsReadOnlyWhenReported)
{
    FakeCPUID cpu;
    // Leaves 7 and 13 now lie above the highest leaf, so detection has to stop at AVX without
    // querying them.
    cpu.leaves[0].eax = 6;
    EXPECT_EQ(QVNCPUDetect::instrset_detect(cpu), 7);
    EXPECT_EQ(cpu.queried.count(7), 0u);
    EXPECT_EQ(cpu.queried.count(13), 0u);
}

TEST(QVNCPUDetect, FmaFlagsCountOnlyFromAVXUp)
{
    FakeCPUID avx512;
    EXPECT_TRUE(QVNCPUDetect::hasFMA3(avx512));

    FakeCPUID noFma;
    noFma.clear(1, &R::ecx, 12);
    EXPECT_FALSE(QVNCPUDetect::hasFMA3(noFma));

    FakeCPUID sse42;
    // Without AVX the level drops to 6. The FMA3 flag, bit 12, is still set but must not count.
    sse42.clear(1, &R::ecx, 28);
    EXPECT_FALSE(QVNCPUDetect::hasFMA3(sse42)) << "FMA bit set but level 6";

    FakeCPUID amd;
    // Bit 16 is the FMA4 flag and bit 11 the XOP flag. The default fake has no such leaf, so it
    // reads as zeros and reports neither.
    amd.leaves[0x80000001].ecx = (1u << 16) | (1u << 11);
    EXPECT_TRUE(QVNCPUDetect::hasFMA4(amd));
    EXPECT_TRUE(QVNCPUDetect::hasXOP(amd));
    EXPECT_FALSE(QVNCPUDetect::hasFMA4(FakeCPUID()));
    amd.clear(1, &R::ecx, 28);
    EXPECT_FALSE(QVNCPUDetect::hasFMA4(amd));
    EXPECT_FALSE(QVNCPUDetect::hasXOP(amd));
}

TEST(QVNCPUDetect, ProcessorBelowSSE41CannotLoad)
{
    // The two ends of the range that is refused with an exception; level 5 is the first that
    // loads.
    for (int level : { 0, 4 })
    {
        try
        {
            (void)CreateSIMDForProcessor(level, false);
            FAIL() << "level " << level << " accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "vQVN: CPU does not support SSE3");
        }
    }
    FakeCPUID sse41Only;
    // Removing SSE4.2 leaves level 5, the lowest for which a backend must be created.
    sse41Only.clear(1, &R::ecx, 20);
    EXPECT_NE(CreateSIMDForProcessor(QVNCPUDetect::instrset_detect(sse41Only), QVNCPUDetect::hasFMA3(sse41Only)),
              nullptr);
}

TEST(QVNCPUDetect, RunningProcessorIsCachedAndAtLeastSSE41)
{
    const int level = QVNCPUDetect::instrset_detect();
    EXPECT_GE(level, 5);
    // The overload without arguments must agree with a detection run on the hardware source, and
    // must give the same answer when asked again.
    EXPECT_EQ(level, QVNCPUDetect::instrset_detect(QVNCPUIDSource::hardware()));
    EXPECT_EQ(QVNCPUDetect::instrset_detect(), level);
}
