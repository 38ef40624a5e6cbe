// QVNAVX512F runs many operations with the 256-bit code and steps of QVNAVX2FMA, and others
// whose split into block part and tail cannot change a result: those agree bit for bit, NaN
// payloads included. QVNAVXFMA, with the same formulas and 256-bit steps, agrees on them too.
// The operations whose steps differ and whose tail rounds differently (the dot products, the
// double look-ups, the decimators, the split multiply-accumulates) are left to the model
// tests.
#include "FusedShapes.h"
#include "VectorTestSupport.h"

#include <cstring>
#include <functional>

namespace
{
// Runs the same operations on two fused backends and requires identical output bytes, with
// QVNAVX2FMA as the yardstick. agreeingOperations supplies named lambdas of one common signature,
// runOnce calls one of them and returns both outputs as bytes, and checkAgreement compares two
// such runs over several lengths. The operands depend only on the length and the argument's place,
// so both backends see the same input; operandWithSpecials plants zeros, infinity and NaN in it.
// The later tests pin the crossfade's rounding and compare reductions between QVNAVX2FMA and
// QVNAVXFMA.
template <typename T>
std::vector<T> operandWithSpecials(unsigned n, unsigned seed)
{
    auto v = randomValues<T>(n, seed, T(-3), T(3));
    const T specials[] = { T(0), -T(0), std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::quiet_NaN(),
                           T(0.5), T(-2) };
    // Specials go to elements 1, 6, 11, 16, 21 and 26 as far as n reaches, so n = 17 gets the
    // first four. Operands of one run have them at the same places, so vDiv meets 0 / 0 at element
    // 1 and infinity / infinity at 11.
    for (unsigned k = 0; k < std::size(specials) && 5 * k + 1 < n; ++k)
        v[5 * k + 1] = specials[k];
    return v;
}

// Runs one operation on fresh operands (arrays 1 element off any boundary) and returns
// every byte it wrote.
template <typename T>
using Operation = std::function<void(const QVNSIMD&, const T*, const T*, const T*, const T*, T*, T*, unsigned)>;

template <typename T>
std::vector<unsigned char> runOnce(const QVNSIMD& simd, const Operation<T>& op, unsigned n)
{
    std::vector<OffsetBuffer<T>> in;
    for (unsigned k = 0; k < 4; ++k)
    {
        // Growing the vector moves the earlier buffers. That is sound because moving an
        // OffsetBuffer keeps its heap block, so start still points into it; a copied buffer would
        // keep pointing into the storage of its source.
        in.emplace_back(n, 1);
        const auto v = operandWithSpecials<T>(n, 7 * k + n);
        std::copy(v.begin(), v.end(), in[k].data());
    }
    OffsetBuffer<T> out1(n, 1), out2(n, 1);
    // Elements an operation does not write keep the value 1 and compare equal, such as those after
    // the single result of mean.
    std::fill(out1.data(), out1.data() + n, T(1));
    std::fill(out2.data(), out2.data() + n, T(1));
    op(simd, in[0].data(), in[1].data(), in[2].data(), in[3].data(), out1.data(), out2.data(), n);
    // Bytes are compared because NaN differs from itself under == and 0 equals -0.
    std::vector<unsigned char> bytes(2 * n * sizeof(T));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (n != 0)
    {
        std::memcpy(bytes.data(), out1.data(), n * sizeof(T));
        std::memcpy(bytes.data() + n * sizeof(T), out2.data(), n * sizeof(T));
    }
    return bytes;
}

template <typename T>
std::vector<std::pair<const char*, Operation<T>>> agreeingOperations()
{
    using S = const QVNSIMD&;
    using P = const T*;
    // The lambdas that use these locals capture them by copy, arrays included, because they are
    // called after this function has returned.
    const T s = T(0.625), t = T(-1.25);
    const T tab[] = { 1, 3, 4, 10, -2, 0.5, 7 };
    const T coefficients[] = { T(0.5), T(-1), T(0.25), T(2) };
    return {
        { "vDiv", [](S m, P a, P b, P, P, T* o, T*, unsigned n) { m.vDiv(a, b, o, n); } },
        { "svDiv", [=](S m, P a, P, P, P, T* o, T*, unsigned n) { m.svDiv(s, a, o, n); } },
        { "vRec", [](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vRec(a, o, n); } },
        { "vsAdd", [=](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vsAdd(a, s, o, n); } },
        { "vsMul", [=](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vsMul(a, s, o, n); } },
        { "vAbs", [](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vAbs(a, o, n); } },
        { "vNeg", [](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vNeg(a, o, n); } },
        { "vCopySign", [](S m, P a, P b, P, P, T* o, T*, unsigned n) { m.vCopySign(a, b, o, n); } },
        { "vFloor", [](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vFloor(a, o, n); } },
        { "vFrac", [](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vFrac(a, o, n); } },
        { "vCrossfade", [](S m, P a, P b, P c, P, T* o, T*, unsigned n) { m.vCrossfade(a, b, c, o, n); } },
        { "vAddMul", [](S m, P a, P b, P c, P, T* o, T*, unsigned n) { m.vAddMul(a, b, c, o, n); } },
        { "vMulMulAdd", [](S m, P a, P b, P c, P d, T* o, T*, unsigned n) { m.vMulMulAdd(a, b, c, d, o, n); } },
        { "vsMulsMulAdd", [=](S m, P a, P b, P, P, T* o, T*, unsigned n) { m.vsMulsMulAdd(a, s, b, t, o, n); } },
        { "vMidSide", [](S m, P a, P b, P, P, T* o, T* o2, unsigned n) { m.vMidSide(a, b, o, o2, n, true); } },
        { "mean and sumSq",
          [](S m, P a, P, P, P, T* o, T* o2, unsigned n) {
              if (n == 0)
                  return;
              m.mean(a, o, n);
              m.sumSq(a, o2, n);
          } },
        { "vPoly", [=](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vPoly(a, coefficients, 4, o, n); } },
        { "vClip", [=](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vClip(a, t, s, o, n); } },
        { "vThreshSignedConst", [=](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vThreshSignedConst(a, s, t, o, n); } },
        { "vMaxMag", [](S m, P a, P b, P, P, T* o, T*, unsigned n) { m.vMaxMag(a, b, o, n); } },
        { "vSignSplit", [](S m, P a, P, P, P, T* o, T* o2, unsigned n) { m.vSignSplit(a, o, o2, n, true); } },
        { "vTri", [=](S m, P a, P, P, P, T* o, T*, unsigned n) { m.vTri(a, s, t, o, n); } },
        { "vTabi float, vInterpQuad",
          [=](S m, P a, P, P, P, T* o, T* o2, unsigned n) {
              // Float look-ups step 32 elements in both widths, so the tail starts at the same
              // place. For double the steps are 16 and 32, and the tail's different rounding would
              // show.
              if constexpr (sizeof(T) == 4)
                  m.vTabi(a, T(1.5), T(2), tab, 7, o, n);
              std::vector<T> positions(n);
              // vInterpQuad gets no table length, so positions stay below 5, where the highest
              // entry read is tab[5] of seven. Infinity and NaN fail the comparison and become 1.
              for (unsigned i = 0; i < n; ++i)
                  positions[i] = std::abs(a[i]) < T(5) ? std::abs(a[i]) : T(1);
              m.vInterpQuad(tab, positions.data(), o2, n);
          } },
        { "vConv", [](S m, P a, P b, P, P, T* o, T*, unsigned n) {
             // n is unsigned, so n - 5 would wrap to a huge count for a shorter run; the output
             // then keeps its fill value.
             if (n > 5)
                 m.vConv(a, 1, b, 1, o, 1, n - 5, 6);
         } },
        { "vBiquadProcess", [](S m, P a, P, P, P, T* o, T*, unsigned n) {
             // The array d starts from zero on each call, so nothing carries over from one
             // backend's run to the next.
             const T c[] = { T(0.3), T(0.2), T(0.1), T(1), T(-0.2), T(0.1) };
             T d[] = { 0, 0 };
             std::copy(a, a + n, o);
             m.vBiquadProcess(o, n, c, d, 1);
         } },
        { "zvMul interleaved and split", [](S m, P a, P b, P c, P d, T* o, T* o2, unsigned n) {
             // n reals hold n / 2 interleaved complex values. The split result puts its two arrays
             // side by side in o2: for n = 7 they take elements 0 to 2 and 3 to 5, and element 6
             // keeps its fill value.
             m.zvMul(reinterpret_cast<const QVNComplex<T>*>(a), reinterpret_cast<const QVNComplex<T>*>(b),
                     reinterpret_cast<QVNComplex<T>*>(o), n / 2);
             const QVNSplitComplex<T> x { const_cast<T*>(a), const_cast<T*>(b) };
             const QVNSplitComplex<T> y { const_cast<T*>(c), const_cast<T*>(d) };
             const QVNSplitComplex<T> z { o2, o2 + n / 2 };
             m.zvMul(&x, &y, &z, n / 2);
         } },
        { "zvMulAdd interleaved", [](S m, P a, P b, P, P, T* o, T*, unsigned n) {
             m.zvMulAdd(reinterpret_cast<const QVNComplex<T>*>(a), reinterpret_cast<const QVNComplex<T>*>(b),
                        reinterpret_cast<QVNComplex<T>*>(o), n / 2);
         } },
        { "zvAdd", [](S m, P a, P b, P c, P d, T* o, T* o2, unsigned n) { m.zvAdd(a, b, c, d, o, o2, n); } },
    };
}

template <typename T>
void checkAgreement(const QVNSIMD& avx2, const QVNSIMD& other)
{
    for (const auto& [name, op] : agreeingOperations<T>())
        for (unsigned n : { 0u, 7u, 17u, 31u, 33u, 63u, 130u })
            EXPECT_EQ(runOnce<T>(avx2, op, n), runOnce<T>(other, op, n)) << typeName<T>() << " " << name << " n=" << n;
}
} // namespace

// Pairs of named classes: plain tests over the list of backends.
TEST(WidthAgreementWithAVX2, FusedBackendsAgreeWhereTheirStepsCannotDiffer)
{
    const auto& backends = theSupportedBackends();
    const SupportedBackend* avx2 = nullptr;
    for (const auto& backend : backends)
        if (fusedShapeOf(backend) == FusedShape::AVX2FMA)
            avx2 = &backend;
    if (!avx2)
        GTEST_SKIP() << "needs a processor with AVX2 and FMA3";
    for (const auto& other : backends)
    {
        // A backend that rounds product and sum separately cannot be expected to match a fused one
        // bit for bit.
        if (!other.fused || &other == avx2)
            continue;
        SCOPED_TRACE(other.name);
        checkAgreement<float>(*avx2->simd, *other.simd);
        checkAgreement<double>(*avx2->simd, *other.simd);
    }
}

// Where the steps decide the rounding, the documented worked values: the crossfade of 0.1 with
// itself at 0.5 is one unit too high in the block part (16 floats, 8 doubles in both FMA
// backends) and exact in the tail.
class WidthAgreement : public PerBackend
{
};
QVN_INSTANTIATE_FOR_BACKENDS(WidthAgreement, hasFusedShape);

TEST_P(WidthAgreement, CrossfadeBlockPartAndTailRoundDifferently)
{
    std::vector<float> a(17, 0.1f), f(17, 0.5f), out(17);
    simd.vCrossfade(a.data(), a.data(), f.data(), out.data(), 17);
    // nextafter gives the adjacent representable value, so the exact comparison pins an error of
    // one step for elements 0 to 15 and none for element 16.
    for (unsigned i = 0; i < 17; ++i)
        EXPECT_EQ(out[i], i < 16 ? std::nextafter(0.1f, 1.0f) : 0.1f) << i;
    std::vector<double> ad(9, 0.1), fd(9, 0.5), outd(9);
    simd.vCrossfade(ad.data(), ad.data(), fd.data(), outd.data(), 9);
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(outd[i], i < 8 ? std::nextafter(0.1, 1.0) : 0.1) << i;
}

// QVNAVXFMA sums its reductions in the same order as QVNAVX2FMA (the same accumulators, lanes
// and tail), so the dither engine's dot products agree bit for bit between the two for every
// length; QVNAVX512F's 512-bit dot products are left to the reduction model.
TEST(WidthAgreementWithAVX2, AVXWithFMAReducesAlike)
{
    const auto& backends = theSupportedBackends();
    const SupportedBackend* avx2 = nullptr;
    const SupportedBackend* avx = nullptr;
    for (const auto& backend : backends)
    {
        if (fusedShapeOf(backend) == FusedShape::AVX2FMA)
            avx2 = &backend;
        // The 2 in QVNAVX2FMA keeps this substring from matching that class.
        if (backend.name.find("QVNAVXFMA") != std::string::npos)
            avx = &backend;
    }
    if (!avx2 || !avx)
        GTEST_SKIP() << "needs a processor with AVX2 and FMA3";
    std::vector<unsigned> lengths;
    for (unsigned n = 0; n <= 70; ++n)
        lengths.push_back(n);
    // These lengths are odd, so they leave a tail after any even step: 303 is 9 * 32 + 15.
    lengths.insert(lengths.end(), { 303, 599, 1199, 2399 });
    for (unsigned n : lengths)
    {
        // Only a carries infinity and NaN, and it goes only to the double dotProduct2. The other
        // sums stay finite, so a changed order of addition can show in their last bits.
        const auto a = operandWithSpecials<double>(n, n), b = randomValues<double>(n, n + 1),
                   c = randomValues<double>(n, n + 2);
        const auto af = randomValues<float>(n, n + 3), bf = randomValues<float>(n, n + 4);
        // Results start from zero and have a slot of their own, so both backends begin alike, also
        // at n = 0.
        auto reduce = [&](const QVNSIMD& simd) {
            std::vector<double> d(5, 0.0);
            std::vector<float> f(5, 0.0f);
            simd.dotProduct(b.data(), c.data(), &d[0], n);
            simd.dotProduct2(a.data(), b.data(), c.data(), &d[1], &d[2], n);
            simd.sumSq(b.data(), &d[3], n);
            simd.meanSq(c.data(), &d[4], n);
            simd.dotProduct(af.data(), bf.data(), &f[0], n);
            simd.dotProduct2(af.data(), bf.data(), af.data(), &f[1], &f[2], n);
            simd.sumSq(af.data(), &f[3], n);
            simd.mean(bf.data(), &f[4], n);
            std::vector<unsigned char> bytes(5 * sizeof(double) + 5 * sizeof(float));
            std::memcpy(bytes.data(), d.data(), 5 * sizeof(double));
            std::memcpy(bytes.data() + 5 * sizeof(double), f.data(), 5 * sizeof(float));
            return bytes;
        };
        EXPECT_EQ(reduce(*avx2->simd), reduce(*avx->simd)) << "n=" << n;
    }
}
