/*
 * Turns the parameter values left in atomic slots into a target array and a smoothed array that
 * follows it, once per call. setParameterValues() clears the change flags, reads the slots, starts
 * the fade when new values were announced, and then moves the smoothed values toward the targets.
 * The flags therefore describe the latest call and are lost at the next one.
 */
#include "ui/sketch/TKQSketchAbstract.h"

#include "product/ParameterSnapping.h"
#include "product/ProductDSPDefinition.h"
#include "vector/QVNVector.h"

#include <cstring>

namespace
{
// Keeps the bits of both floats in one word, so a single atomic access sees a matching pair.
// Latest 1.0 and earlier 0.5 give 0x3F0000003F800000.
uint64_t packPair(float latest, float earlier)
{
    uint32_t low = 0, high = 0;
    std::memcpy(&low, &latest, sizeof low);
    std::memcpy(&high, &earlier, sizeof high);
    return uint64_t { low } | (uint64_t { high } << 32);
}

void unpackPair(uint64_t word, float& latest, float& earlier)
{
    const auto low = static_cast<uint32_t>(word);
    const auto high = static_cast<uint32_t>(word >> 32);
    std::memcpy(&latest, &low, sizeof latest);
    std::memcpy(&earlier, &high, sizeof earlier);
}
}

void TKQSketchAbstract::applyParameterValue(size_t i, float v)
{
    // The flags accumulate, because one parameter can come through here twice in a call, once up
    // and once down.
    targetIncreased[i] = targetIncreased[i] || v > target[i];
    targetDecreased[i] = targetDecreased[i] || v < target[i];
    smoothedIncreased[i] = targetIncreased[i];
    smoothedDecreased[i] = targetDecreased[i];
    target[i] = v;
    targetPlain[i] = snappedPlainValue(static_cast<unsigned>(i), v);
    targetChanged[i] = true;
}

void TKQSketchAbstract::setParameterValues(bool newValues, std::atomic<uint64_t>* slots)
{
    for (auto* flags : { &targetChanged, &smoothedChanged, &targetIncreased, &targetDecreased, &smoothedIncreased,
                         &smoothedDecreased })
        flags->fill(false);

    if (firstValuesPending)
    {
        for (size_t i = 0; i < numParameters; ++i)
        {
            float latest = 0, earlier = 0;
            unpackPair(slots[i].load(), latest, earlier);
            // The first values are taken over without a fade, so nothing glides up from zero.
            target[i] = smoothed[i] = latest;
            targetPlain[i] = smoothedPlain[i] = snappedPlainValue(static_cast<unsigned>(i), latest);
            targetChanged[i] = smoothedChanged[i] = true;
        }
        firstValuesPending = false;
    }
    else if (newValues)
    {
        for (size_t i = 0; i < numParameters; ++i)
        {
            uint64_t word = slots[i].load();
            float c = 0, d = 0;
            unpackPair(word, c, d);
            if (c != d)
            {
                // The earlier value goes first so that a short excursion is not lost. With target
                // 0.2, earlier 0.8 and latest 0.2, the parameter is marked as both increased and
                // decreased and ends at 0.2 again.
                if (d != target[i])
                    applyParameterValue(i, d);
                // A failed exchange means the host wrote a newer pair: the next frame sees it.
                slots[i].compare_exchange_strong(word, packPair(c, c));
            }
            if (c != target[i])
                applyParameterValue(i, c);
        }
        fade.start();
    }

    // The run that ended at the last step still gets its final frame: smoothed snaps onto the target.
    const bool runEnded = fade.hasFinishedNotice();
    const bool running = fade.tick();
    if (!running && !runEnded)
        return;

    // Marked before the blend, while the difference still exists; after the final snap there would
    // be none left to find.
    for (size_t i = 0; i < numParameters; ++i)
        if (target[i] != smoothed[i])
            smoothedChanged[i] = true;

    if (running && fade.getProgress() != 1.0f)
    {
        const float coefficient = fade.getCoefficient();
        vQVN_vsMulsMulAdd(target.data(), 1.0f - coefficient, smoothed.data(), coefficient, smoothed.data(), numParameters);
    }
    else
        smoothed = target;

    for (size_t i = 0; i < numParameters; ++i)
    {
        if (!smoothedChanged[i])
            continue;
        // In mid-glide the plain value stays continuous, and it is snapped to a valid step only on
        // arrival.
        smoothedPlain[i] = smoothed[i] != target[i] ? smoothed[i] * paramSpecs[i].maxValue
                                                    : snappedPlainValue(static_cast<unsigned>(i), smoothed[i]);
    }
}
