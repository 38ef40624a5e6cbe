/*
 * Ties a block's lifetime to its place in a resetter, held weakly so the block may outlive it.
 */
#include "dsp/QVNResettable.h"

QVNResettable::QVNResettable(const QVNStreamConfig& config) : parent(config.resetter)
{
    if (config.resetter)
        config.resetter->add(this);
}

QVNResettable::~QVNResettable()
{
    if (const auto owner = parent.lock())
        owner->remove(this);
}

void QVNResettable::reset()
{
    if (childResetter)
        childResetter->resetAll();
}
