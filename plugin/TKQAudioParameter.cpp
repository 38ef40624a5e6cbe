/*
 * Converts between the host's normalised values and the plain value held in one atomic. Host
 * writes pass through setValue, which snaps them, and setSnappedValue, which applies the editable
 * and enabled checks and then informs forward links; a linked store skips both checks. Either way
 * the change ends in storePlainValue, which leaves the replaced value and a flag for the editor's
 * poll, takeChangedValue. Reads convert back through a cache of the last conversion, and gestures
 * are counted per source so that overlapping ones reach the host as one.
 */
#include "plugin/TKQAudioParameter.h"

#include "plugin/ParameterFormatting.h"
#include "product/ParameterSnapping.h"
#include "product/ProductDSPDefinition.h"
#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace juce
{
namespace
{
// The plain range of each parameter is the DSP table's; the constructor has checked the index.
float denormalise(int32_t index, float normalised)
{
    return plainFromNormalised(static_cast<unsigned int>(index), normalised);
}

float normalise(int32_t index, float plain)
{
    return normalisedFromPlain(static_cast<unsigned int>(index), plain);
}

// The record keeps the host's version hint as four bytes, lowest first (0x30501 in this product).
int versionHintOf(const TKParamSpec& record)
{
    // Starts at the highest byte and shifts the sum up before adding the next: bytes 1, 5, 3, 0
    // give 0, 0x3, 0x305 and then 0x30501.
    int hint = 0;
    for (size_t i = record.auxCodes.size(); i-- > 0;)
        hint = (hint << 8) | record.auxCodes[i];
    return hint;
}

// Sums over all sources, because the host's gesture stays open while any one of them has an open
// count.
int32_t openGestureCount(const std::map<int32_t, int32_t>& counts)
{
    return std::accumulate(counts.begin(), counts.end(), 0, [](int32_t sum, const auto& entry) { return sum + entry.second; });
}
} // namespace

TKQAudioParameter::TKQAudioParameter(int32_t parameterIndex, float initialValue)
    : TKQAudioParameter(parameterIndex, initialValue, String(parameterIndex))
{
}

// Both caches start with a matching pair, so the first lookup already finds a correct entry.
// hasDisabledChoices reads disabledChoices and relies on that member being declared before it. The
// step count is at least 1, also for a record without choices.
TKQAudioParameter::TKQAudioParameter(int32_t parameterIndex, float initialValue, const String& parameterID)
    : AudioProcessorParameterWithID(ParameterID(parameterID, versionHintOf(paramDefinition(static_cast<size_t>(parameterIndex)))),
                                    paramDefinition(static_cast<size_t>(parameterIndex)).name,
                                    AudioProcessorParameterWithIDAttributes()),
      TKQMetaParameter(parameterIndex, paramDefinition(static_cast<size_t>(parameterIndex)).derivedInvert == 1,
                       normalise(parameterIndex, initialValue)),
      defaultValue(initialValue),
      value(initialValue),
      previousForDSP(initialValue),
      previousForUI(0.0f),
      dspCache(initialValue, snapParameterValue(static_cast<unsigned int>(parameterIndex), initialValue)),
      numSteps(std::max(1, static_cast<int32_t>(paramDefinition(static_cast<size_t>(parameterIndex)).choiceCount))),
      disabledChoices(paramDefinition(static_cast<size_t>(parameterIndex)).hiddenChoices),
      // A list without a set bit disables nothing, so the checks it guards (a rounding each, on
      // the audio thread's MIDI path too) are skipped.
      hasDisabledChoices(std::find(disabledChoices.begin(), disabledChoices.end(), true) != disabledChoices.end()),
      automatable(paramDefinition(static_cast<size_t>(parameterIndex)).hostKind != TKHostKind::notAutomatable),
      discrete(paramDefinition(static_cast<size_t>(parameterIndex)).hostKind == TKHostKind::discrete),
      normalisedCache(initialValue, normalise(parameterIndex, initialValue))
{
}

// Keeps one entry. Threads may race here without a lock: the pair is one atomic word and each
// stored pair is a correct conversion, so a lost store costs only a recalculation.
float TKQAudioParameter::normalisedThroughCache(float plainValue) const
{
    const auto cached = normalisedCache.load();
    if (plainValue == cached.first)
        return cached.second;
    const float normalised = normalise(index, plainValue);
    normalisedCache.store({ plainValue, normalised });
    return normalised;
}

float TKQAudioParameter::getValue() const
{
    return normalisedThroughCache(value.load());
}

void TKQAudioParameter::setValue(float normalisedValue)
{
    // A NaN request would snap to the bottom of the range (a bit depth of 8, the power off).
    if (std::isnan(normalisedValue))
        return;
    setSnappedValue(normalisedValue, snapParameterValue(static_cast<unsigned int>(index), denormalise(index, normalisedValue)));
}

// NaN is filtered in setValue only, so a direct caller must not pass one.
void TKQAudioParameter::setSnappedValue(float normalisedValue, float snappedPlainValue)
{
    if (!editable.load() || !enabled.load())
        return;

    const float old = storePlainValue(snappedPlainValue);
    if (!forwardLinks.empty())
    {
        // Stored before the loop, since linkedParameterChanged reads this pair from the parameter
        // that changed.
        valuePair.store({ normalisedValue, old });
        for (auto& [linkedIndex, linked] : forwardLinks)
            linked->linkedParameterChanged(static_cast<unsigned int>(index));
    }
}

void TKQAudioParameter::setValueNotifyingHost(float normalisedValue)
{
    setValue(normalisedValue);
    // Sent even when setValue refused the request; listeners then receive the value still held.
    sendValueChangedMessageToListeners(getValue());
}

float TKQAudioParameter::getDefaultValue() const
{
    // updateDefaultValues in the processor may store a default outside the range, so it is limited
    // here.
    return std::clamp(normalise(index, defaultValue), 0.0f, 1.0f);
}

int TKQAudioParameter::getNumSteps() const
{
    return numSteps;
}

bool TKQAudioParameter::isDiscrete() const
{
    return discrete;
}

String TKQAudioParameter::getText(float normalisedValue, int) const
{
    // + 0.0f turns a negative zero into zero.
    const float plain = snapParameterValue(static_cast<unsigned int>(index), denormalise(index, normalisedValue)) + 0.0f;
    String text = formatParameterValue(static_cast<unsigned int>(index), false, 0, true, plain).text;
    const String unit = parameterUnitLabel(static_cast<unsigned int>(index), true, plain);
    if (unit.isNotEmpty())
        text << " " << unit;

    if (hasDisabledChoices)
    {
        // Runs after the unit is appended, so the brackets enclose the unit too. The bounds test
        // comes before the lookup because the list may be shorter than the range.
        const float choice = std::round(plain);
        if (choice >= 0.0f && choice < static_cast<float>(disabledChoices.size()) && disabledChoices[static_cast<size_t>(choice)])
            text = "(" + text + ")";
    }
    return text;
}

float TKQAudioParameter::getValueForText(const String& text) const
{
    // A host hands back the texts getText gave it: take a label as its choice before reading numbers
    // ("20 Bit" is choice 3, not the plain value 20).
    const auto& labels = paramDefinition(static_cast<size_t>(index)).choices;
    const String trimmed = text.trim();
    // Two full passes, so an exact label late in the list wins over an earlier one that differs
    // only in case. Only the second pass ignores surrounding spaces.
    for (bool ignoringCase : { false, true })
        for (size_t choice = 0; choice < labels.size(); ++choice)
        {
            const String label = String::fromUTF8(labels[choice]);
            if (ignoringCase ? trimmed.equalsIgnoreCase(label) : text == label)
                return std::clamp(normalise(index, static_cast<float>(choice)), 0.0f, 1.0f);
        }

    const double leadingNumber = text.getDoubleValue();
    // "nan" reads as a number, but no host can store it: it counts as no number.
    if (std::isnan(leadingNumber))
        return 0.0f;
    return std::clamp(normalise(index, static_cast<float>(leadingNumber)), 0.0f, 1.0f);
}

bool TKQAudioParameter::isAutomatable() const
{
    return automatable;
}

bool TKQAudioParameter::isMetaParameter() const
{
    return !forwardLinks.empty();
}

bool TKQAudioParameter::takeChangedValue(float& current, float& previous)
{
    // The flag is cleared before the values are read, so a change arriving during this call raises
    // it again and is reported by the next poll.
    if (!changedForUI.exchange(false))
        return false;
    // The value reported now becomes the editor's next previous value.
    const float replaced = previousForUI.exchange(value.load());
    // After a change from 3 to 4 this reports 3 as previous and keeps 4; storing 4 again then
    // reports 4 for both.
    previous = normalisedThroughCache(replaced);
    current = getValue();
    return true;
}

float TKQAudioParameter::getCurrentNormalisedValue()
{
    return getValue();
}

bool TKQAudioParameter::isValidValue(float plainValue) const
{
    if (hasDisabledChoices)
    {
        // Choices are compared after rounding, so 2.6 is tested as choice 3, while disabledValues
        // below needs an exact match.
        const float choice = std::round(plainValue);
        if (choice >= 0.0f && choice < static_cast<float>(disabledChoices.size()) && disabledChoices[static_cast<size_t>(choice)])
            return false;
    }
    if (disabledValues.count(plainValue) != 0)
        return false;
    const QVNParamSpec& range = paramSpecs[static_cast<size_t>(index)];
    // NaN fails both comparisons and so is invalid.
    return plainValue >= range.minValue && plainValue <= range.maxValue;
}

String TKQAudioParameter::getTextWithUnit(int language, float plainValue) const
{
    // Unlike getText, this formats the value as given, without snapping it.
    const float plain = plainValue + 0.0f;
    return formatParameterValue(static_cast<unsigned int>(index), false, language, true, plain).text + " "
           + parameterUnitLabel(static_cast<unsigned int>(index), true, plain);
}

void TKQAudioParameter::beginGesture(int32_t source)
{
    // Read before the increment: a pointer gesture moves the total from 0 to 1 and tells the host,
    // a keyboard gesture on top makes it 2 and does not.
    const bool active = openGestureCount(gestureCounts) > 0;
    ++gestureCounts[source];
    if (!active && automatable)
        beginChangeGesture();
}

void TKQAudioParameter::endGesture(int32_t source)
{
    if (openGestureCount(gestureCounts) < 1)
        return;
    auto& count = gestureCounts[source];
    // A source with nothing open stays at 0, so its stray end cannot close another source's
    // gesture. The host's gesture ends only when the total drops from 1 to 0.
    count = count > 1 ? count - 1 : 0;
    if (openGestureCount(gestureCounts) > 0)
        return;
    if (automatable)
        endChangeGesture();
}

int32_t TKQAudioParameter::getGestureCount(int32_t source) const
{
    const auto found = gestureCounts.find(source);
    return found == gestureCounts.end() ? 0 : found->second;
}

void TKQAudioParameter::setValueFromLink(bool notifyHost, float normalisedValue)
{
    if (editable.load() && enabled.load())
    {
        // Set up before beginGesture, which raises the count before it calls listeners, so an
        // exception from one of them still lowers it again.
        ScopedGesture gesture(*this, automaticGesture);
        beginGesture(automaticGesture);
        setValue(normalisedValue);
        if (notifyHost)
            sendValueChangedMessageToListeners(getValue());
        endGesture(automaticGesture);
        // Without the release the destructor would end the gesture a second time and could close
        // another automatic one.
        gesture.release();
        return;
    }
    setValue(normalisedValue);
    if (notifyHost)
        sendValueChangedMessageToListeners(getValue());
}

float TKQAudioParameter::storePlainValue(float plainValue)
{
    // Only the value needs a read-modify-write, for the value it replaces. The others are plain
    // release stores: a reader that sees changedForUI set also sees the value and the previous
    // values written before it, and a store costs far less than an exchange on the audio thread.
    const float old = value.exchange(plainValue);
    // Storing an equal value keeps the older previous values, but the editor's flag is still
    // raised.
    if (plainValue != old)
    {
        previousForDSP.store(old, std::memory_order_release);
        previousForUI.store(old, std::memory_order_release);
    }
    changedForUI.store(true, std::memory_order_release);
    return old;
}

void TKQAudioParameter::storeLinkedValue(float normalisedValue)
{
    // Bypasses the editable and enabled checks, because a driven parameter is disabled and
    // setValue would ignore the new value.
    storePlainValue(snapParameterValue(static_cast<unsigned int>(index), denormalise(index, normalisedValue)));
}

void TKQAudioParameter::linkedParameterChanged(unsigned int changedIndex)
{
    const auto link = reverseLinks.find(static_cast<int32_t>(changedIndex));
    if (link == reverseLinks.end())
        return;
    TKQMetaParameter& changed = *link->second;

    const auto firstOfKind = [this](int32_t kind) -> TKQMetaParameter* {
        for (auto& [linkedIndex, linked] : reverseLinks)
            if (linked->linkKind == kind)
                return linked;
        return nullptr;
    };
    // Uses this parameter's own inversion: a followed value of 0.25 arrives as 0.75 when inverted.
    const auto applied = [this](float x) { return TKQMetaParameter::inverted ? 1.0f - x : x; };

    if (changed.linkKind == driver)
    {
        TKQMetaParameter* const followed = firstOfKind(follower);
        if (followed == nullptr)
            return;
        const auto driverPair = changed.valuePair.load();
        if (driverPair.first == driverPair.second)
            return;
        const float x = applied(followed->valuePair.load().first);
        if (driverPair.first != 0.0f)
        {
            // While the driver is not zero, this parameter copies the follower's value and is
            // disabled, so setValue from the host has no effect.
            storeLinkedValue(x);
            enabled = false;
        }
        else
        {
            setValue(x);
            sendValueChangedMessageToListeners(getValue());
            enabled = true;
        }
    }
    else if (changed.linkKind == follower)
    {
        // A follower's change matters only while the driver is not zero; otherwise this parameter
        // keeps its own value.
        TKQMetaParameter* const driving = firstOfKind(driver);
        if (driving == nullptr || driving->valuePair.load().first == 0.0f)
            return;
        storeLinkedValue(applied(changed.valuePair.load().first));
    }
}
} // namespace juce
