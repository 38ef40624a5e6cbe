/*
 * ORs gQVNSIMD's mask into the control word for the object's lifetime.
 */
#include "vector/vQVN_dazftzSentry.h"

#include "vector/QVNDispatch.h"

// newCSR is computed from savedCSR, so savedCSR must stay declared first.
vQVN_dazftzSentry::vQVN_dazftzSentry()
    : savedCSR(gQVNSIMD->getCSR()), newCSR(savedCSR | gQVNSIMD->getDAZFTZMask())
{
    if (newCSR != savedCSR)
        gQVNSIMD->setCSR(newCSR);
}

vQVN_dazftzSentry::~vQVN_dazftzSentry()
{
    if (newCSR != savedCSR)
        gQVNSIMD->setCSR(savedCSR);
}
