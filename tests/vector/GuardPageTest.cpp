// No operation reads or writes past the arrays and tables it is given: every array of every
// call ends exactly where an unreadable page begins, so one element too far faults.
#include "PerBackend.h"
#include "VectorTestSupport.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace
{
// n elements whose last one touches a page that may neither be read nor written.
template <typename T>
class GuardedArray
{
public:
    // Rounds the array up to whole pages and adds one more as the guard. With 4096-byte pages,
    // three floats take one data page and start at byte 4084. Only the end is guarded: a read just
    // before the start can land in the same data page unnoticed.
    GuardedArray(unsigned n, unsigned seed) : n(n)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t bytes = (n * sizeof(T) + page - 1) / page * page;
        mapped = bytes + page;
        void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(base, MAP_FAILED);
        memory = static_cast<unsigned char*>(base);
        // Any access to this last page now faults.
        EXPECT_EQ(mprotect(memory + bytes, page, PROT_NONE), 0);
        // Counting back from the guard page leaves the start aligned to the element size and no
        // more in general.
        start = reinterpret_cast<T*>(memory + bytes) - n;
        // Floating-point values stay away from zero, so divisions and reciprocals get ordinary
        // operands. For int the bounds truncate to 0 and 1.
        const auto values = randomValues<T>(n, seed, T(0.25), T(1.75));
        std::copy(values.begin(), values.end(), start);
    }
    // Releases the data pages and the guard page together.
    ~GuardedArray() { munmap(memory, mapped); }
    // A copy would unmap the same pages a second time.
    GuardedArray(const GuardedArray&) = delete;
    GuardedArray& operator=(const GuardedArray&) = delete;

    T* data() { return start; }
    unsigned size() const { return n; }

private:
    unsigned n;
    size_t mapped = 0;
    unsigned char* memory = nullptr;
    T* start = nullptr;
};

// Every other position is `highest` itself; the rest climb in halves up to it.
template <typename T>
void fillPositions(GuardedArray<T>& a, T highest)
{
    // With highest = 6 the positions are 6, 0.5, 6, 1.5, 6, 2.5 and so on, so the top of the table
    // is read all along the array.
    for (unsigned i = 0; i < a.size(); ++i)
        a.data()[i] = i % 2 == 0 ? highest : std::min(T(i) * T(0.5), highest);
}

// Checks no results: the test passes if no call faults. Outputs are reused from call to call, so
// their contents do not matter. n must be at least 1, because n − 1 is unsigned and would wrap.
template <typename T>
void everyOperationStaysInside(const QVNSIMD& simd, unsigned n)
{
    using G = GuardedArray<T>;
    // Each array has its own mapping and guard page, so an overrun cannot land in a neighbouring
    // array.
    G a(n, 1), b(n, 2), c(n, 3), d(n, 4), e(n, 5), f(n, 6), o1(n, 7), o2(n, 8), o3(n, 9), o4(n, 10);
    // t is below s, so the pair also serves as the lower and upper limit of vClip.
    const T s = T(0.75), t = T(-0.5);

    simd.vAbs(a.data(), o1.data(), n);
    simd.vAdd(a.data(), o1.data(), n);
    simd.vAdd(a.data(), b.data(), o1.data(), n);
    simd.vAddMul(a.data(), b.data(), c.data(), o1.data(), n);
    simd.vCopySign(a.data(), b.data(), o1.data(), n);
    simd.vCrossfade(a.data(), b.data(), c.data(), o1.data(), n);
    simd.vDiv(a.data(), b.data(), o1.data(), n);
    simd.svDiv(s, a.data(), o1.data(), n);
    simd.vsDiv(a.data(), s, o1.data(), n);
    simd.vRec(a.data(), o1.data(), n);
    simd.vFloor(a.data(), o1.data(), n);
    simd.vFrac(a.data(), o1.data(), n);
    simd.vMax(a.data(), b.data(), o1.data(), n);
    simd.vMaxMag(a.data(), b.data(), o1.data(), n);
    simd.vMidSide(a.data(), b.data(), o1.data(), o2.data(), n, true);
    simd.vMidSide(a.data(), b.data(), o1.data(), o2.data(), n, false);
    simd.vMul(a.data(), o1.data(), n);
    simd.vMul(a.data(), b.data(), o1.data(), n);
    simd.vMulAdd(a.data(), b.data(), c.data(), o1.data(), n);
    simd.vMulMul(a.data(), b.data(), c.data(), o1.data(), n);
    simd.vMulMulAdd(a.data(), b.data(), c.data(), d.data(), o1.data(), n);
    simd.vMulMulSub(a.data(), b.data(), c.data(), d.data(), o1.data(), n);
    simd.vMulSub(a.data(), b.data(), c.data(), o1.data(), n);
    simd.vNeg(a.data(), o1.data(), n);
    simd.vSub(a.data(), b.data(), o1.data(), n);
    simd.vsAdd(a.data(), s, o1.data(), n);
    simd.vsMul(a.data(), s, o1.data(), n);
    simd.vsMulAdd(a.data(), s, b.data(), o1.data(), n);
    simd.vsMulsAdd(a.data(), s, t, o1.data(), n);
    simd.vsMulsMulAdd(a.data(), s, b.data(), t, o1.data(), n);
    simd.vSubMul(a.data(), b.data(), c.data(), o1.data(), n);
    simd.vSubsMul(a.data(), b.data(), s, o1.data(), n);
    simd.vSq(o1.data(), n);
    simd.vSq(a.data(), o1.data(), n);
    simd.vSwap(o1.data(), o2.data(), n);
    simd.vClr(o1.data(), n);
    simd.vFill(o1.data(), s, n);

    // The results go to plain locals, so these calls guard only the input arrays.
    T out = 0, out2 = 0;
    simd.mean(a.data(), &out, n);
    simd.meanSq(a.data(), &out, n);
    simd.sumSq(a.data(), &out, n);
    simd.dotProduct(a.data(), b.data(), &out, n);
    simd.dotProduct2(a.data(), b.data(), c.data(), &out, &out2, n);
    // dotProductWindows is called for double only.
    if constexpr (sizeof(T) == 8)
        for (unsigned windows : { 1u, 2u, 5u, 8u, 11u })
        {
            // The windows read n + windows - 1 elements of the first array, the last window's end.
            G sliding(n + windows - 1, 30), sums(windows, 31);
            // Window w starts at element w. With n = 7 and 5 windows the last covers elements 4 to
            // 10, the end of the 11 allocated.
            simd.dotProductWindows(sliding.data(), b.data(), sums.data(), n, windows);
        }

    simd.vClip(a.data(), t, s, o1.data(), n);
    simd.vThreshold(a.data(), s, o1.data(), n);
    simd.vThreshSignedConst(a.data(), s, t, o1.data(), n);
    simd.vSignedThreshold(a.data(), s, o1.data(), n);
    simd.vSignSplit(a.data(), o1.data(), o2.data(), n, true);
    simd.vTri(a.data(), s, t, o1.data(), n);
    simd.vTriNorm(a.data(), o1.data(), n);

    // The four coefficients end at their own guard page, whatever n is.
    G coefficients(4, 11);
    simd.vPoly(a.data(), coefficients.data(), 4, o1.data(), n);

    // Tables of n entries read at every index up to the last, and beyond it (clamped).
    G indices(n, 12);
    // At position n − 1 the upper neighbour would be element n, the first one on the guard page,
    // so an operation has to avoid that read.
    fillPositions(indices, T(n - 1));
    simd.vTabi(indices.data(), T(1), T(0), a.data(), n, o1.data(), n);
    // Scale 2 moves the highest position to 2 · (n − 1), beyond the table for n above 1.
    simd.vTabi(indices.data(), T(2), T(0), a.data(), n, o1.data(), n);
    // The end slopes need two entries. Scale 1.5 and bias −1 reach both sides: for n = 7 the
    // positions run from −0.25 to 8 in a table ending at 6.
    if (n >= 2)
        simd.vTabiExtrp(indices.data(), T(1.5), T(-1), a.data(), n, o1.data(), n);
    // The parabola needs three entries; for n = 3 the highest position is 1, which reads all of
    // them.
    if (n >= 3)
    {
        // Positions whose upper neighbour is the table's last entry, n − 1.
        fillPositions(indices, T(n - 2));
        simd.vInterpQuad(a.data(), indices.data(), o1.data(), n);
    }

    // Filters as long as the input allows; the input holds exactly what the outputs read.
    const unsigned taps = n < 5 ? n : 5, outputs = n - taps + 1;
    G filter(taps, 13), input(outputs + taps - 1, 14), decimated1(outputs, 15), decimated2(outputs, 16);
    G convOut(outputs, 17);
    simd.vConv(input.data(), 1, filter.data(), 1, convOut.data(), 1, outputs, taps);
    // The reversed filter starts at its last tap, right before the guard page, and walks down.
    simd.vConv(input.data(), 1, filter.data() + taps - 1, -1, convOut.data(), 1, outputs, taps);
    const unsigned factor = 2, decimatedCount = n / factor + (n % factor != 0 ? 1 : 0);
    if (decimatedCount > 0 && (decimatedCount - 1) * factor + taps <= n)
    {
        // The input ends with the last tap of the last output: for n = 2 that is one output, two
        // taps and two elements.
        G wideInput((decimatedCount - 1) * factor + taps, 18), wideInput2((decimatedCount - 1) * factor + taps, 19);
        G out1(decimatedCount, 20), out2Guarded(decimatedCount, 21);
        simd.vDownsample(wideInput.data(), int(factor), filter.data(), taps, out1.data(), decimatedCount);
        simd.vDownsample2(wideInput.data(), wideInput2.data(), int(factor), filter.data(), taps, out1.data(),
                          out2Guarded.data(), decimatedCount);
    }

    // Two stages take six coefficients and two delays each; the samples in o1 are filtered in
    // place.
    G coefficientsBiquad(12, 22), delays(4, 23);
    simd.vBiquadProcess(o1.data(), n, coefficientsBiquad.data(), delays.data(), 2);

    // The index array and the integer operands are guarded like the floating-point ones.
    GuardedArray<int> indexOut(n, 24), ints(n, 25), intsOut(n, 26);
    simd.vSortIndex(a.data(), indexOut.data(), n, true);
    simd.vMul(ints.data(), a.data(), intsOut.data(), n);
    // These two calls do not involve T, so the float pass alone makes them.
    if constexpr (sizeof(T) == 4)
    {
        simd.vsAdd(ints.data(), 3, intsOut.data(), n);
        simd.vsMul(ints.data(), 3, intsOut.data(), n);
    }

    // n complex values take 2 · n elements. The casts below rely on QVNComplex<T> being two T
    // values without padding, so the last imaginary part touches the guard page.
    G interleaved(2 * n, 27), interleavedB(2 * n, 28), interleavedOut(2 * n, 29);
    auto* za = reinterpret_cast<QVNComplex<T>*>(interleaved.data());
    auto* zb = reinterpret_cast<QVNComplex<T>*>(interleavedB.data());
    auto* zo = reinterpret_cast<QVNComplex<T>*>(interleavedOut.data());
    simd.vComplexToReal(interleaved.data(), o1.data(), o2.data(), n);
    simd.vComplexToReal(za, o1.data(), o2.data(), n);
    simd.zvAdd(a.data(), b.data(), c.data(), d.data(), o1.data(), o2.data(), n);
    simd.zvMul(za, zb, zo, n);
    simd.zvMulAdd(za, zb, zo, n);
    // The split forms only point into the guarded arrays and own nothing.
    const QVNSplitComplex<T> sa { a.data(), b.data() }, sb { c.data(), d.data() }, so { o1.data(), o2.data() };
    simd.zvMul(&sa, &sb, &so, n);
    // Here o3 and o4 are first factor and result at once, so reads and writes meet the same guard
    // pages.
    QVNSplitComplex<T> inPlace { o3.data(), o4.data() };
    simd.zvMul(&inPlace, &sb, n);
    simd.zvMulAdd(a.data(), b.data(), c.data(), d.data(), o1.data(), o2.data(), n);
    simd.zvMulAdd2(a.data(), b.data(), c.data(), d.data(), e.data(), f.data(), o1.data(), o2.data(), o3.data(),
                   o4.data(), n);
}
} // namespace

class GuardPage : public PerBackend
{
};
QVN_INSTANTIATE_PER_BACKEND(GuardPage);

// An access beyond an array raises a memory fault that ends the test process instead of reporting
// a failed check.
TEST_P(GuardPage, EveryOperationStaysInsideItsArrays)
{
    // The sizes lie on and around 16, 32 and 64, so the end of an array falls at different places
    // within a vector; 95 leaves 31 elements after 64.
    for (unsigned n : { 1u, 2u, 3u, 7u, 15u, 16u, 17u, 31u, 33u, 64u, 95u })
    {
        SCOPED_TRACE(::testing::Message() << "n=" << n);
        everyOperationStaysInside<float>(simd, n);
        everyOperationStaysInside<double>(simd, n);
    }
}
