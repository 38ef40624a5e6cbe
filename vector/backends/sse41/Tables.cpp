// Table lookup and interpolation of the SSE4.1 implementation. Blocks of four registers
// clamp the positions first and gather the entries one by one; the remaining elements
// follow the per-element rules. Neither path reads an entry outside the table.
#include "vector/backends/sse41/SSE41Backend.h"

#include <cstddef>

namespace
{
// The register type that holds T, taken from the return type of the matching broadcast overload.
template <typename T>
using Vec = decltype(broadcast(T(0)));

// Index of a clamped position 0 … last; the float form of last may round above m − 1.
template <typename T>
unsigned entryIndex(T clamped, unsigned m)
{
    // The 64-bit type matters when m is near 2^32: a float last can then round up to 4294967296,
    // which unsigned cannot hold.
    const auto i = static_cast<unsigned long long>(clamped);
    // With m = 16777220, m - 1 rounds to the float 16777220, one past the final index, and is
    // pulled back to 16777219. Needs m of at least 1.
    return i < m - 1 ? static_cast<unsigned>(i) : m - 1;
}

// Staging arrays between the scalar table reads and the registers; the 16-byte alignment is
// required by the Aligned loads that read them back.
template <typename T>
struct Gathered
{
    alignas(16) T here[kLanes<T>];
    alignas(16) T next[kLanes<T>];
};

// Entries at trunc(c) and the one after it (held at the last entry) for clamped positions.
template <typename T>
Gathered<T> gather(Vec<T> clamped, const T* table, unsigned m)
{
    alignas(16) T c[kLanes<T>];
    store(Aligned {}, c, clamped);
    Gathered<T> g;
    for (unsigned k = 0; k < kLanes<T>; ++k)
    {
        const unsigned i = entryIndex(c[k], m);
        g.here[k] = table[i];
        // At the last position i is already m - 1, so the neighbour is the same entry and the
        // difference next - here is zero.
        g.next[k] = table[smaller(i + 1, m - 1)];
    }
    return g;
}

// Linear interpolation at position a * scale + offset, held at the end entries outside the table.
// For table 10, 20, 40, position 1.25 gives 20 + 0.25 * 20 = 25, and position 5 gives 40.
template <typename T>
void tabi(const T* a, T scale, T offset, const T* table, unsigned m, T* out, unsigned n)
{
    // An empty table has nothing to read.
    if (m == 0)
    {
        fillOutput(out, T(0), n);
        return;
    }
    // m is at least 1 here; for 0 the unsigned m - 1 would wrap to 4294967295.
    const T last = static_cast<T>(m - 1);
    const auto vs = broadcast(scale), vo = broadcast(offset), zero = broadcast(T(0)), vlast = broadcast(last);
    // Only a and out join the alignment test, since the table is read entry by entry. out must not
    // overlap the table, or later lookups would read results.
    runBlocks<T, kFour<T>>(
        n,
        [&](auto al, unsigned i) {
            const auto q = add(mul(load(al, a + i), vs), vo);
            // Clamping has to come before gather, whose integer conversion needs a value in range.
            // SSE max returns its second operand when one is NaN, hence zero in second place.
            const auto c = min(max(q, zero), vlast); // a NaN position becomes 0
            const auto f = sub(c, truncLanes(c));
            const Gathered<T> g = gather<T>(c, table, m);
            const auto here = load(Aligned {}, g.here), next = load(Aligned {}, g.next);
            store(al, out + i, add(here, mul(f, sub(next, here))));
        },
        [&](unsigned i) {
            const T q = a[i] * scale + offset;
            // A NaN fails both comparisons and so never reaches the integer conversion in
            // entryIndex.
            if (q < T(0))
                out[i] = table[0];
            else if (q < last)
            {
                const unsigned k = entryIndex(q, m);
                const T f = q - static_cast<T>(k);
                out[i] = (T(1) - f) * table[k] + f * table[smaller(k + 1, m - 1)];
            }
            else
                out[i] = table[m - 1];
        },
        a, out);
}

// Like tabi between the ends, but continues the first and last segments as straight lines outside
// them.
template <typename T>
void tabiExtrp(const T* a, T scale, T offset, const T* table, unsigned m, T* out, unsigned n)
{
    // Both edge slopes need two entries: a one-entry table is constant, an empty one gives 0.
    if (m < 2)
    {
        fillOutput(out, m == 0 ? T(0) : table[0], n);
        return;
    }
    const T last = static_cast<T>(m - 1);
    const T s0 = table[1] - table[0];
    const T s1 = table[m - 1] - table[m - 2];
    const auto vs = broadcast(scale), vo = broadcast(offset), zero = broadcast(T(0)), vlast = broadcast(last);
    const auto vs0 = broadcast(s0), vs1 = broadcast(s1);
    runBlocks<T, kFour<T>>(
        n,
        [&](auto al, unsigned i) {
            const auto q = add(mul(load(al, a + i), vs), vo);
            const auto c = min(max(q, zero), vlast);
            const auto f = sub(c, truncLanes(c));
            const Gathered<T> g = gather<T>(c, table, m);
            const auto here = load(Aligned {}, g.here), next = load(Aligned {}, g.next);
            // How far q lies below 0, times the first slope; zero for positions inside the table.
            // With table 10, 20, 40, q = -0.5 gives -5, and adding the clamped lookup of 10 gives
            // 5.
            const auto below = mul(sub(q, max(q, zero)), vs0);
            // The counterpart past the end: in the same table q = 3 gives 1 * 20, added to the
            // last entry for 60.
            const auto above = mul(sub(q, min(q, vlast)), vs1);
            store(al, out + i, add(add(add(below, above), here), mul(f, sub(next, here))));
        },
        [&](unsigned i) {
            const T q = a[i] * scale + offset;
            if (q < T(0))
                out[i] = q * s0 + table[0];
            else if (q < last)
            {
                const unsigned k = entryIndex(q, m);
                const T f = q - static_cast<T>(k);
                out[i] = (T(1) - f) * table[k] + f * table[smaller(k + 1, m - 1)];
            }
            else
                out[i] = (q - last) * s1 + table[m - 1];
        },
        a, out);
}

// Index of the middle entry: trunc(position), at least 1; formed in T so a NaN gives 1.
template <typename T>
std::ptrdiff_t middleEntry(T position)
{
    const T t = truncOne(position);
    return static_cast<std::ptrdiff_t>(t > T(1) ? t : T(1));
}

// Fits a parabola through three neighbouring entries and evaluates it at the position. No table
// length is passed, so the caller must keep trunc(position) + 1, and at least index 2, inside the
// table.
template <typename T>
void interpQuad(const T* table, const T* positions, T* out, unsigned n)
{
    const auto one = broadcast(T(1)), half = broadcast(T(0.5));
    runBlocks<T, kFour<T>>(
        n,
        [&](auto al, unsigned i) {
            const auto b = load(al, positions + i);
            // At least 1, so that entry j - 1 exists. Positions below 1 reuse entries 0, 1 and 2
            // with a negative f: position 0 gives f = -1, which yields exactly table[0].
            const auto middle = max(truncLanes(b), one);
            const auto f = sub(b, middle);
            alignas(16) T mid[kLanes<T>], before[kLanes<T>], here[kLanes<T>], after[kLanes<T>];
            store(Aligned {}, mid, middle);
            for (unsigned k = 0; k < kLanes<T>; ++k)
            {
                const auto j = static_cast<std::ptrdiff_t>(mid[k]);
                before[k] = table[j - 1];
                here[k] = table[j];
                after[k] = table[j + 1];
            }
            const auto ym = load(Aligned {}, before), y0 = load(Aligned {}, here), yp = load(Aligned {}, after);
            const auto ff = mul(f, f);
            // The outer weights are (ff + f) / 2 and (ff - f) / 2, with the half applied below;
            // the middle weight is 1 - ff. For table 0, 1, 4, 9 at 2.5, f is 0.5 and the result is
            // 0.5 * (0.75 * 9 - 0.25 * 1) + 0.75 * 4 = 6.25.
            const auto sides = add(mul(add(f, ff), yp), mul(sub(ff, f), ym));
            store(al, out + i, add(mul(half, sides), sub(y0, mul(ff, y0))));
        },
        [&](unsigned i) {
            const T b = positions[i];
            const std::ptrdiff_t j = middleEntry(b);
            // A NaN position still reads entries 0 to 2, but f is NaN and carries through to the
            // output.
            const T f = b - static_cast<T>(j);
            const T ff = f * f;
            out[i] = T(0.5) * ((ff - f) * table[j - 1] + (f + ff) * table[j + 1]) + (T(1) - ff) * table[j];
        },
        table, positions, out);
}
} // namespace

void Backend::vInterpQuad(const float* table, const float* positions, float* out, unsigned n) const
{
    interpQuad(table, positions, out, n);
}
void Backend::vInterpQuad(const double* table, const double* positions, double* out, unsigned n) const
{
    interpQuad(table, positions, out, n);
}

void Backend::vTabi(const float* a, float scale, float offset, const float* table, unsigned m, float* out,
                    unsigned n) const
{
    tabi(a, scale, offset, table, m, out, n);
}
void Backend::vTabi(const double* a, double scale, double offset, const double* table, unsigned m, double* out,
                    unsigned n) const
{
    tabi(a, scale, offset, table, m, out, n);
}

void Backend::vTabiExtrp(const float* a, float scale, float offset, const float* table, unsigned m, float* out,
                         unsigned n) const
{
    tabiExtrp(a, scale, offset, table, m, out, n);
}
void Backend::vTabiExtrp(const double* a, double scale, double offset, const double* table, unsigned m,
                         double* out, unsigned n) const
{
    tabiExtrp(a, scale, offset, table, m, out, n);
}
