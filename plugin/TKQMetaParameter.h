#pragma once

#include "plugin/TKQAtomicFloatPair.h"

#include <atomic>
#include <cstdint>
#include <map>

// How linked parameters notify one another. The processor fills the link maps when it creates
// the parameters; this product defines no links.
class TKQMetaParameter
{
public:
    enum LinkKind : int32_t
    {
        noLink = 0,
        follower = 1,
        driver = 2,
        computedByDSP = 3,
    };

    TKQMetaParameter(int32_t indexToUse, bool invertedToUse, float initialNormalised)
        : index(indexToUse), inverted(invertedToUse), valuePair(initialNormalised, initialNormalised)
    {
    }
    virtual ~TKQMetaParameter() = default;

    // Sets the value inside a change gesture of source 2.
    virtual void setValueFromLink(bool notifyHost, float normalised) = 0;
    // Reaction to a change of the parameter with that index.
    virtual void linkedParameterChanged(unsigned int changedIndex) = 0;

    const int32_t index;
    const bool inverted; // a linked value is applied as 1 minus the value
    int32_t linkKind = noLink;
    std::map<int32_t, TKQMetaParameter*> forwardLinks; // notified when this one changes
    std::map<int32_t, TKQMetaParameter*> reverseLinks; // whose changes this one reacts to
    std::atomic<bool> enabled { true };
    // The normalised value last requested, then the plain value that it replaced.
    TKQAtomicFloatPair valuePair;
};
