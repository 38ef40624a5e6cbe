/*
 * Keeps the persistent settings as text attributes of one XML element and converts them to typed
 * values on access. The MIDI map and the lock flags are stored as JSON text. The map also has a
 * parsed cache, which the two map setters refresh and adopt empties under the same lock as the
 * text. Saving takes a deep copy through copyElement, and restoring replaces the whole element
 * through adopt.
 */
#include "plugin/TKQPluginState.h"

#include "plugin/TKQMidiMapJson.h"
#include "plugin/TKQParameterLockJson.h"
#include "product/ProductDefinition.h"

namespace
{
const juce::Identifier lastPresetRecordedAttribute { "LastPresetRecorded" };
const juce::Identifier instantiationVersionAttribute { "InstantiationVersion" };
const juce::Identifier midiMapAttribute { "MidiMap" };
const juce::Identifier parameterLockStatesAttribute { "ParameterLockStates" };
// What a saved element without a version was written by.
const juce::String versionOfUnversionedStates { "3.6.4" };
} // namespace

TKQPluginState::TKQPluginState()
{
    element.setAttribute(lastPresetRecordedAttribute, juce::String());
    element.setAttribute(instantiationVersionAttribute, juce::String(productVersion));
    // The empty braces give an array of false flags, so a new state carries explicit text with no
    // parameter locked.
    element.setAttribute(parameterLockStatesAttribute, juce::String(TKQParameterLockJson::write({})));
}

void TKQPluginState::setLastPresetRecorded(const juce::String& uuid)
{
    const std::lock_guard lock(mutex);
    element.setAttribute(lastPresetRecordedAttribute, uuid);
}

juce::String TKQPluginState::getLastPresetRecorded() const
{
    const std::lock_guard lock(mutex);
    return element.getStringAttribute(lastPresetRecordedAttribute);
}

juce::TKQMidiMap TKQPluginState::getMidiMap()
{
    const std::lock_guard lock(mutex);
    // Only the first call after the cache was emptied parses the text, which is why this getter is
    // not const.
    if (!midiMapCache.isValid())
        midiMapCache = TKQMidiMapJson::read(element.getStringAttribute(midiMapAttribute).toStdString());
    return midiMapCache.value();
}

void TKQPluginState::setMidiMap(const juce::TKQMidiMap& map)
{
    // Serialized before locking, so another thread waits only for the two assignments.
    const juce::String text(TKQMidiMapJson::write(map));
    const std::lock_guard lock(mutex);
    element.setAttribute(midiMapAttribute, text);
    midiMapCache = map;
}

void TKQPluginState::setMidiMapEntry(std::pair<int32_t, int32_t> key, uint32_t parameterIndex)
{
    const std::lock_guard lock(mutex);
    if (!midiMapCache.isValid())
        midiMapCache = TKQMidiMapJson::read(element.getStringAttribute(midiMapAttribute).toStdString());
    // Reading, changing and writing share one hold of the lock, so two calls at once cannot lose
    // each other's entry. A key already mapped is remapped: sent to 3 and then to 5, it ends at 5.
    auto map = midiMapCache.value();
    map[key] = parameterIndex;
    element.setAttribute(midiMapAttribute, juce::String(TKQMidiMapJson::write(map)));
    midiMapCache = map;
}

std::array<bool, QVNParameter::count> TKQPluginState::getParameterLockStates() const
{
    const std::lock_guard lock(mutex);
    return TKQParameterLockJson::read(element.getStringAttribute(parameterLockStatesAttribute).toStdString());
}

void TKQPluginState::setParameterLockStates(std::array<bool, QVNParameter::count> flags)
{
    const juce::String text(TKQParameterLockJson::write(flags));
    const std::lock_guard lock(mutex);
    element.setAttribute(parameterLockStatesAttribute, text);
}

bool TKQPluginState::getBoolAttribute(const juce::Identifier& name) const
{
    const std::lock_guard lock(mutex);
    return element.getBoolAttribute(name);
}

void TKQPluginState::setAttribute(const juce::Identifier& name, const juce::String& value)
{
    const std::lock_guard lock(mutex);
    element.setAttribute(name, value);
}

std::unique_ptr<juce::XmlElement> TKQPluginState::copyElement() const
{
    const std::lock_guard lock(mutex);
    return std::make_unique<juce::XmlElement>(element);
}

void TKQPluginState::adopt(const juce::XmlElement& saved)
{
    juce::XmlElement copy(saved);
    if (copy.getStringAttribute(instantiationVersionAttribute).isEmpty())
        copy.setAttribute(instantiationVersionAttribute, versionOfUnversionedStates);

    const std::lock_guard lock(mutex);
    element = std::move(copy);
    // The cache has to go together with the old element, or getMidiMap would go on returning the
    // replaced map.
    midiMapCache = {};
}
