// Table lookup and interpolation, blocks of four vectors. The blocks clamp the position
// and gather the entries lane by lane through small stack arrays; the tail follows the
// per-element rules, grouping the arithmetic differently, so the last bits of an element
// can depend on whether it falls in a whole block. No path reads outside the table.
#include "vector/backends/avx/AVXBackend.h"

namespace
{
// Index of a whole-number position 0 … last; the float form of last may round above m − 1.
template <typename T>
unsigned entryIndex(T whole, unsigned m)
{
    return static_cast<unsigned>(minOf<unsigned long long>(static_cast<unsigned long long>(whole), m - 1));
}

// Entries at each lane's index and the one after it (held at the last entry).
template <typename T>
struct Neighbours
{
    Vec<T> here, next;
};

template <typename T>
Neighbours<T> gather(Vec<T> whole, const T* table, unsigned m)
{
    alignas(32) T k[kLanes<T>], here[kLanes<T>], next[kLanes<T>];
    store(Aligned {}, k, whole);
    for (unsigned l = 0; l < kLanes<T>; ++l)
    {
        const unsigned i = entryIndex(k[l], m);
        here[l] = table[i];
        next[l] = table[minOf(i + 1, m - 1)];
    }
    return { load(Aligned {}, here), load(Aligned {}, next) };
}

// The tail's interpolation inside the table: (1 − f)·t[i] + f·t[i + 1].
template <typename T>
T interpolateTail(T p, const T* table, unsigned m)
{
    const T whole = truncOf(p);
    const unsigned i = entryIndex(whole, m);
    const T f = p - whole;
    return Products::mulAdd(T(1) - f, table[i], f * table[minOf(i + 1, m - 1)]);
}

template <typename T>
void tabi(const T* a, T scale, T offset, const T* table, unsigned m, T* out, unsigned n)
{
    // An empty table has nothing to read, as on every backend.
    if (m == 0)
    {
        fillWith(out, n, T(0));
        return;
    }
    const T last = static_cast<T>(m - 1u);
    const auto vs = broadcast(scale), vo = broadcast(offset), zero = zeros<T>(), vlast = broadcast(last);
    mapBlocks<T, kFour<T>>(
        n, out,
        [&](auto al, unsigned i) {
            const auto p = Products::mulAdd(load(al, a + i), vs, vo);
            const auto c = min(max(p, zero), vlast); // a NaN position becomes 0
            const auto whole = truncLanes(c);
            const auto f = sub(c, whole);
            const Neighbours<T> t = gather<T>(whole, table, m);
            const auto inside = Products::mulAdd(f, sub(t.next, t.here), t.here);
            return select(equal(whole, vlast), t.here, inside);
        },
        [&](unsigned i) {
            const T p = Products::mulAdd(a[i], scale, offset);
            if (p < T(0))
                out[i] = table[0];
            else if (p < last)
                out[i] = interpolateTail(p, table, m);
            else
                out[i] = table[m - 1]; // NaN positions too
        },
        a);
}

// Beyond either end the line of the first or last segment continues.
template <typename T>
void tabiExtrp(const T* a, T scale, T offset, const T* table, unsigned m, T* out, unsigned n)
{
    // Both end slopes need two entries: a one-entry table is constant, an empty one gives 0.
    if (m < 2)
    {
        fillWith(out, n, m == 0 ? T(0) : table[0]);
        return;
    }
    const T last = static_cast<T>(m - 1u);
    const T slopeLo = table[1] - table[0], slopeHi = table[m - 1] - table[m - 2];
    const auto vs = broadcast(scale), vo = broadcast(offset), zero = zeros<T>(), vlast = broadcast(last);
    const auto vLo = broadcast(slopeLo), vHi = broadcast(slopeHi);
    mapBlocks<T, kFour<T>>(
        n, out,
        [&](auto al, unsigned i) {
            const auto p = Products::mulAdd(load(al, a + i), vs, vo);
            const auto c = min(max(p, zero), vlast);
            const auto whole = truncLanes(c);
            const auto f = sub(c, whole);
            const Neighbours<T> t = gather<T>(whole, table, m);
            const auto below = sub(p, max(p, zero)), above = sub(p, min(p, vlast));
            const auto base = add(t.here, Products::mulAdd(above, vHi, mul(below, vLo)));
            const auto inside = Products::mulAdd(f, sub(t.next, t.here), base);
            return select(equal(whole, vlast), base, inside);
        },
        [&](unsigned i) {
            const T p = Products::mulAdd(a[i], scale, offset);
            if (p < T(0))
                out[i] = Products::mulAdd(p, slopeLo, table[0]);
            else if (p < last)
                out[i] = interpolateTail(p, table, m);
            else
                out[i] = Products::mulAdd(p - last, slopeHi, table[m - 1]); // NaN positions give NaN
        },
        a);
}

// The parabola through t[i − 1], t[i], t[i + 1] at offset f from entry i, with i at least 1.
template <typename T>
void interpQuad(const T* table, const T* positions, T* out, unsigned n)
{
    const auto one = broadcast(T(1)), half = broadcast(T(0.5));
    mapBlocks<T, kFour<T>>(
        n, out,
        [&](auto al, unsigned i) {
            const auto x = load(al, positions + i);
            const auto middle = max(truncLanes(x), one); // a NaN position reads entry 1
            const auto f = sub(x, middle);
            alignas(32) T mid[kLanes<T>], before[kLanes<T>], here[kLanes<T>], after[kLanes<T>];
            store(Aligned {}, mid, middle);
            for (unsigned l = 0; l < kLanes<T>; ++l)
            {
                const long j = truncateToInt(mid[l]);
                before[l] = table[j - 1];
                here[l] = table[j];
                after[l] = table[j + 1];
            }
            const auto ym = load(Aligned {}, before), y0 = load(Aligned {}, here), yp = load(Aligned {}, after);
            const auto q = mul(f, f);
            const auto sides = Products::mulAdd(sub(q, f), ym, mul(add(f, q), yp));
            return Products::mulAdd(half, sides, Products::negMulAdd(q, y0, y0));
        },
        [&](unsigned i) {
            const T x = positions[i];
            const long j = maxOf(truncateToInt(truncOf(x)), 1);
            const T f = x - static_cast<T>(j);
            const T q = f * f;
            const T sides = Products::mulAdd(q - f, table[j - 1], (f + q) * table[j + 1]);
            out[i] = Products::mulAdd(sides, T(0.5), (T(1) - q) * table[j]);
        },
        table, positions);
}
} // namespace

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
void Backend::vInterpQuad(const float* table, const float* positions, float* out, unsigned n) const
{
    interpQuad(table, positions, out, n);
}
void Backend::vInterpQuad(const double* table, const double* positions, double* out, unsigned n) const
{
    interpQuad(table, positions, out, n);
}
