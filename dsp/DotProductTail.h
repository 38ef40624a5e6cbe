#pragma once

#include <cstdint>

namespace QVNDither
{
/** How the installed vector backend ends a double dot product of a given length: its last
    `length` terms are summed one after another from +0, each a multiply and an add (fused or
    rounded apart), and that sum is added to the dot product of the terms before them. The
    error feedback computes the two parts at different times and needs their exact form. */
struct DotProductTail
{
    uint32_t length = 0;
    bool fused = false;
};

/** Found by reproducing the backend's results on data whose sums depend on the order; a
    length of 0 when no candidate reproduces them (the whole sum is then one dot product).
    Allocates; call where the engine is built, with the backend it will run installed. */
DotProductTail findDotProductTail(uint32_t count);
}
