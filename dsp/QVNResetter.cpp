/*
 * Removes and resets registered blocks; remove ignores a block it does not find.
 */
#include "dsp/QVNResetter.h"

#include "dsp/QVNResettable.h"

#include <algorithm>

void QVNResetter::remove(QVNResettable* block)
{
    const auto it = std::find(blocks.begin(), blocks.end(), block);
    if (it != blocks.end())
        blocks.erase(it);
}

void QVNResetter::resetAll()
{
    // A block's reset must not add or remove entries here, which would invalidate the loop's
    // iterators.
    for (QVNResettable* block : blocks)
        block->reset();
}
