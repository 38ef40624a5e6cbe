/*
 * Checks how the library reads, writes and temporarily changes the calling thread's SSE control
 * word (MXCSR), and that the exported spin-wait function holds one PAUSE. The per-backend test
 * drives the methods of a `simd` object, while the others use the exported functions and a scoped
 * sentry. Control-word tests build their expected words from `saved`, captured by the fixture
 * before the body, so rounding and exception bits keep the thread's own values.
 */
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"
#include "vector/vQVN_dazftzSentry.h"

#include "PerBackend.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <xmmintrin.h>

namespace
{
// MXCSR bit 6 treats denormal inputs as zero, bit 15 flushes denormal results to zero, and bits 13
// and 14 together select rounding toward zero.
constexpr unsigned kDAZ = 0x0040;
constexpr unsigned kFTZ = 0x8000;
constexpr unsigned kRoundTowardZero = 0x6000;

// Restores the thread's control word whatever a test does to it.
class ControlWord : public ::testing::Test
{
protected:
    void SetUp() override { saved = _mm_getcsr(); }
    void TearDown() override { _mm_setcsr(saved); }
    unsigned saved = 0;
};

class BackendControlWord : public PerBackend
{
protected:
    void SetUp() override { saved = _mm_getcsr(); }
    void TearDown() override { _mm_setcsr(saved); }
    unsigned saved = 0;
};
QVN_INSTANTIATE_PER_BACKEND(BackendControlWord);
} // namespace

TEST_P(BackendControlWord, ReadsAndWritesTheThreadsWord)
{
    EXPECT_EQ(simd.getDAZFTZMask(), 0x8040);

    _mm_setcsr(saved & ~(kDAZ | kFTZ));
    EXPECT_EQ(simd.getCSR(), long(_mm_getcsr()));
    simd.setDAZFTZ(true);
    EXPECT_EQ(_mm_getcsr(), (saved & ~(kDAZ | kFTZ)) | kDAZ | kFTZ) << "no other bit changes";
    simd.setDAZFTZ(false);
    EXPECT_EQ(_mm_getcsr(), saved & ~(kDAZ | kFTZ));

    // The upper half is all ones, so the value differs from a plain word only in bits the 32-bit
    // register cannot hold.
    simd.setCSR(0xFFFFFFFF00000000L | long(saved | kRoundTowardZero));
    EXPECT_EQ(_mm_getcsr(), saved | kRoundTowardZero) << "only the low 32 bits load";
}

TEST_F(ControlWord, ExportedSetterUsesTheCurrentImplementation)
{
    _mm_setcsr(saved & ~(kDAZ | kFTZ));
    vQVN_setDAZFTZ(true);
    EXPECT_EQ(_mm_getcsr() & (kDAZ | kFTZ), kDAZ | kFTZ);
    vQVN_setDAZFTZ(false);
    EXPECT_EQ(_mm_getcsr() & (kDAZ | kFTZ), 0u);
}

TEST_F(ControlWord, SentrySetsMissingBitsAndRestoresTheWholeWord)
{
    // Each entry state lacks at least one of the two bits, so the sentry has something to set and
    // therefore to restore.
    for (unsigned onEntry : { 0u, kFTZ, kDAZ })
    {
        const unsigned entry = (saved & ~(kDAZ | kFTZ)) | onEntry;
        _mm_setcsr(entry);
        {
            vQVN_dazftzSentry sentry;
            EXPECT_EQ(_mm_getcsr(), entry | kDAZ | kFTZ) << onEntry;
            // A rounding change tells restoring the whole word apart from merely clearing the two
            // bits the sentry added.
            _mm_setcsr(_mm_getcsr() | kRoundTowardZero);
        }
        EXPECT_EQ(_mm_getcsr(), entry) << "the change made inside is undone";
    }
}

TEST_F(ControlWord, SentryWithBothBitsSetWritesNothing)
{
    const unsigned entry = saved | kDAZ | kFTZ;
    _mm_setcsr(entry);
    {
        vQVN_dazftzSentry sentry;
        EXPECT_EQ(_mm_getcsr(), entry);
        // The sentry found nothing to set, so it must not write on exit either: this change has to
        // outlive the scope.
        _mm_setcsr(entry | kRoundTowardZero);
    }
    EXPECT_EQ(_mm_getcsr(), entry | kRoundTowardZero);
}

// The spin-wait hint is the PAUSE instruction (F3 90), once: the exported function returns, and its code
// holds exactly one PAUSE before its return (C3), after whatever entry marker the compiler puts first.
TEST(Pause, ExecutesThePauseInstructionOnce)
{
    vQVN_pause();
    const auto* code = reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(&vQVN_pause));
    constexpr size_t searched = 32;
    size_t end = 0;
    while (end < searched && code[end] != 0xC3)
        ++end;
    ASSERT_LT(end, searched) << "no return in the function's first bytes";
    int pauses = 0;
    for (size_t i = 0; i + 1 < end; ++i)
        pauses += code[i] == 0xF3 && code[i + 1] == 0x90 ? 1 : 0;
    EXPECT_EQ(pauses, 1);
}
