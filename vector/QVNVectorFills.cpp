// Fills and clears of the exported API.
#include "vector/QVNDispatch.h"
#include "vector/QVNVector.h"

#include "vector/platform/QVNPlatformVector.h"

#include <cstring>

// Sends float and double fills to the current implementation and int fills to the platform layer,
// while unsigned and short elements are stored in a loop and char uses memset, a char being one
// byte.
void vQVN_vFill(float* a, float value, unsigned n) { gQVNSIMD->vFill(a, value, n); }
void vQVN_vFill(double* a, double value, unsigned n) { gQVNSIMD->vFill(a, value, n); }
void vQVN_vFill(int* a, int value, unsigned n) { qvnplatform::vfilli(value, a, 1, n); }

void vQVN_vFill(unsigned* a, unsigned value, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        a[i] = value;
}

void vQVN_vFill(short* a, short value, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        a[i] = value;
}

void vQVN_vFill(char* a, char value, unsigned n)
{
    // The cast keeps the bits, so -1 is stored as 0xFF.
    if (n != 0)
        std::memset(a, static_cast<unsigned char>(value), n);
}
