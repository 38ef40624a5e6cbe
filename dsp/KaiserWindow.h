#pragma once

#include <cstdint>

namespace QVNDither
{
/** Right half of a Kaiser window: out[0] = 1, falling to 1 / I0(beta) at out[count - 1]. */
void kaiserWindow(double* out, uint32_t count, double beta);
}
