/*
 * Tests how a processor level and an FMA flag select a backend, and how the global backend is
 * replaced. GetSIMDFor is asked directly for the class of each level, while vQVN_vSSETestInit
 * installs a backend that the global query functions then reflect. Tests that force a backend
 * share that global state, so their fixture restores it after each one. The per-backend suite
 * checks alignment and lane counts on each supported class.
 */
#include "vector/QVNCPUDetect.h"
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"
#include "vector/backends/avx/QVNAVX.h"
#include "vector/backends/avx/QVNAVXFMA.h"
#include "vector/backends/avx2fma/QVNAVX2FMA.h"
#include "vector/backends/avx2fma/QVNAVX512F.h"
#include "vector/backends/sse41/QVNSSE41.h"

#include "PerBackend.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// Static initialisers of other translation units may already use the library.
const unsigned alignmentSeenByAStaticInitialiser = vQVN_alignment();

// Each test leaves the implementation of the running processor installed.
class QVNDispatch : public ::testing::Test
{
protected:
    // Runs after a failed or skipped test body as well, so a forced backend does not leak into the
    // next test.
    void TearDown() override { ASSERT_TRUE(vQVN_wrapperReset()); }
};
} // namespace

TEST_F(QVNDispatch, LoadedImplementationIsInstalled)
{
    ASSERT_NE(gQVNSIMD, nullptr);
    // The value read during static initialisation must match the one seen now, so the library has
    // to be usable before main starts.
    EXPECT_EQ(alignmentSeenByAStaticInitialiser, vQVN_alignment());
    EXPECT_TRUE(vQVN_alignment() == 16 || vQVN_alignment() == 32 || vQVN_alignment() == 64);
}

TEST_F(QVNDispatch, GetSIMDForCoversLevelsFiveAndUp)
{
    // Unsupported levels give a null result here, whereas CreateSIMDForProcessor throws for them.
    for (int level : { -1, 0, 4 })
        for (bool fma : { false, true })
            EXPECT_EQ(GetSIMDFor(level, fma), nullptr) << level;
    for (int level : { 5, 6, 7, 8, 9, 10 })
        for (bool fma : { false, true })
            EXPECT_NE(GetSIMDFor(level, fma), nullptr) << level << fma;
    for (int level : { 5, 6 })
        for (bool fma : { false, true })
            EXPECT_NE(dynamic_cast<QVNSSE41*>(GetSIMDFor(level, fma).get()), nullptr);
}

TEST_F(QVNDispatch, AVXLevelsGetTheAVXClasses)
{
    // Without FMA3 every AVX level gets QVNAVX; level 7 with FMA3 gets QVNAVXFMA.
    for (int level : { 7, 8, 9, 10 })
        EXPECT_NE(dynamic_cast<QVNAVX*>(GetSIMDFor(level, false).get()), nullptr) << level;
    EXPECT_NE(dynamic_cast<QVNAVXFMA*>(GetSIMDFor(7, true).get()), nullptr);
    // There is no processor check in this test, so constructing these classes and asking for
    // alignment and lane counts must also work where AVX is absent.
    for (const QVNSIMD* simd : { static_cast<QVNSIMD*>(new QVNAVX), static_cast<QVNSIMD*>(new QVNAVXFMA) })
    {
        // With the buffer on a 64-byte boundary, offset 32 is a multiple of 32 and offsets 16 and
        // 4 are not.
        alignas(64) char buffer[64];
        EXPECT_EQ(simd->getAlignment(), 32u);
        EXPECT_TRUE(simd->getIsAligned(reinterpret_cast<const float*>(buffer + 32)));
        EXPECT_FALSE(simd->getIsAligned(reinterpret_cast<const float*>(buffer + 16)));
        EXPECT_FALSE(simd->getIsAligned(reinterpret_cast<const double*>(buffer + 4)));
        EXPECT_EQ(simd->getNumParallel(static_cast<const float*>(nullptr)), 8u);
        EXPECT_EQ(simd->getNumParallel(static_cast<const double*>(nullptr)), 4u);
        delete simd;
    }
}

TEST_F(QVNDispatch, ForcingAVXWithoutFMAOnAnFMAProcessorGivesQVNAVX)
{
    // Forcing a level above the running processor's is refused, so the assertion below would fail
    // on such a machine.
    if (QVNCPUDetect::instrset_detect() < 7)
        GTEST_SKIP() << "no AVX";
    // The false flag must win even if the processor has FMA3, which gives QVNAVX rather than
    // QVNAVXFMA.
    ASSERT_TRUE(vQVN_vSSETestInit(7, false));
    EXPECT_NE(dynamic_cast<QVNAVX*>(gQVNSIMD.get()), nullptr);
    EXPECT_EQ(vQVN_alignment(), 32u);
    alignas(64) char buffer[64];
    EXPECT_FALSE(vQVN_isAligned(buffer + 16)) << "a multiple of 16 but not of 32";
}

TEST_F(QVNDispatch, ForcingSSE41GivesSixteenByteAlignment)
{
    ASSERT_TRUE(vQVN_vSSETestInit(5, false));
    EXPECT_NE(dynamic_cast<QVNSSE41*>(gQVNSIMD.get()), nullptr);
    EXPECT_EQ(vQVN_alignment(), 16u);

    alignas(64) char buffer[64];
    EXPECT_TRUE(vQVN_isAligned(buffer + 16)) << "a multiple of 16 but not of 32";
    EXPECT_FALSE(vQVN_isAligned(buffer + 8));
}

TEST_F(QVNDispatch, RefusalsChangeNothing)
{
    const QVNSIMD* before = gQVNSIMD.get();
    const unsigned alignment = vQVN_alignment();
    const int level = QVNCPUDetect::instrset_detect();
    // Refused are a level above the processor's, levels below 5 and, on a processor without FMA3,
    // a request for FMA.
    EXPECT_FALSE(vQVN_vSSETestInit(level + 1, false));
    EXPECT_FALSE(vQVN_vSSETestInit(4, false));
    EXPECT_FALSE(vQVN_vSSETestInit(0, false));
    if (!QVNCPUDetect::hasFMA3())
    {
        EXPECT_FALSE(vQVN_vSSETestInit(level, true));
    }
    // The same pointer shows that the installed object was not even replaced by an equal one.
    EXPECT_EQ(gQVNSIMD.get(), before);
    EXPECT_EQ(vQVN_alignment(), alignment);
}

// The global lane counts stay at 16 floats and 8 doubles whichever backend is installed. They
// differ from a backend's own getNumParallel, which is 8 and 4 for the 32-byte classes.
TEST_F(QVNDispatch, LaneCountsForCallersAreTheSameEverywhere)
{
    const int level = QVNCPUDetect::instrset_detect();
    for (int candidate = 5; candidate <= level && candidate <= 9; ++candidate)
        for (bool fma : { false, true })
        {
            // Combinations the processor cannot run are refused and skipped, for example FMA on a
            // machine without it.
            if (!vQVN_vSSETestInit(candidate, fma))
                continue;
            EXPECT_EQ(vQVN_getNumParallel(static_cast<const float*>(nullptr)), 16u) << candidate;
            EXPECT_EQ(vQVN_getNumParallel(static_cast<const double*>(nullptr)), 8u) << candidate;
        }
}

class BackendAlignment : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(BackendAlignment);

TEST_P(BackendAlignment, IsTheBackendsOwn)
{
    const unsigned alignment = simd.getAlignment();
    alignas(64) double buffer[16];
    EXPECT_TRUE(simd.getIsAligned(buffer));
    EXPECT_TRUE(simd.getIsAligned(reinterpret_cast<const float*>(buffer)));
    // One double further is 8 bytes off the boundary and one float 4 bytes, too little for even
    // the smallest alignment of 16.
    EXPECT_FALSE(simd.getIsAligned(buffer + 1));
    EXPECT_FALSE(simd.getIsAligned(reinterpret_cast<const float*>(buffer) + 1));
    // Lanes times element size must equal the alignment: 8 floats * 4 or 4 doubles * 8 both give
    // 32.
    EXPECT_EQ(simd.getNumParallel(static_cast<const float*>(nullptr)) * 4, alignment);
    EXPECT_EQ(simd.getNumParallel(static_cast<const double*>(nullptr)) * 8, alignment);
}

TEST_F(QVNDispatch, WrapperResetAndInit)
{
    // Initialising explicitly and then resetting must still leave a backend installed.
    vQVN_vInit();
    EXPECT_TRUE(vQVN_wrapperReset());
    EXPECT_NE(gQVNSIMD, nullptr);
}

TEST_F(QVNDispatch, AVX2AndAVX512LevelsWithFMAGetTheirClasses)
{
    EXPECT_NE(dynamic_cast<QVNAVX2FMA*>(GetSIMDFor(8, true).get()), nullptr);
    // Level 10 has no class of its own and shares that of level 9.
    for (int level : { 9, 10 })
        EXPECT_NE(dynamic_cast<QVNAVX512F*>(GetSIMDFor(level, true).get()), nullptr) << level;

    // 128 bytes, so that offset 64, the next 64-byte boundary, still lies inside the buffer.
    alignas(64) char buffer[128];
    const auto avx2 = GetSIMDFor(8, true), avx512 = GetSIMDFor(9, true);
    EXPECT_EQ(avx2->getAlignment(), 32u);
    EXPECT_EQ(avx2->getNumParallel(static_cast<const float*>(nullptr)), 8u);
    EXPECT_EQ(avx2->getNumParallel(static_cast<const double*>(nullptr)), 4u);
    // A null pointer counts as aligned, since address 0 is a multiple of any alignment.
    EXPECT_TRUE(avx2->getIsAligned(static_cast<const float*>(nullptr)));
    EXPECT_TRUE(avx2->getIsAligned(reinterpret_cast<const float*>(buffer + 32)));
    EXPECT_FALSE(avx2->getIsAligned(reinterpret_cast<const double*>(buffer + 8)));
    // The 512-bit queries, also where an operation steps 256 bits.
    EXPECT_EQ(avx512->getAlignment(), 64u);
    EXPECT_EQ(avx512->getNumParallel(static_cast<const float*>(nullptr)), 16u);
    EXPECT_EQ(avx512->getNumParallel(static_cast<const double*>(nullptr)), 8u);
    EXPECT_TRUE(avx512->getIsAligned(static_cast<const double*>(nullptr)));
    // Offset 32 satisfies the AVX2 class above but not this one, which needs 64.
    EXPECT_FALSE(avx512->getIsAligned(reinterpret_cast<const float*>(buffer + 32)));
    EXPECT_TRUE(avx512->getIsAligned(reinterpret_cast<const float*>(buffer + 64)));
    // The mask is 0x8000 | 0x40, the flush-to-zero and denormals-are-zero bits of the MXCSR
    // register.
    EXPECT_EQ(avx512->getDAZFTZMask(), 0x8040);
}
