#pragma once

#include "plugin/TKQPresetController.h"
#include "vector/QVNChecked.h"

#include <exception>
#include <string>

// The controller's facts the browser reads, in one place: the current preset as a checked index,
// and look-ups that fail by throwing "QVNChecked: value not valid". Message thread.
namespace TKQPresetLookups
{
// Valid while the controller has a current preset among its presets.
inline QVNChecked<unsigned int> currentPreset(const TKQPresetController& controller)
{
    if (!controller.hasCurrentPreset || controller.currentPresetIndex >= controller.presets.size())
        return {};
    return controller.currentPresetIndex;
}

// The list index of the preset a row or a request addressed; throws when it is gone.
inline unsigned int indexOfAddressed(const TKQPresetController& controller, unsigned int index, const juce::String& uuid)
{
    return controller.findAddressedPreset(index, uuid).value();
}

inline bool isUserPreset(const TKQPresetController& controller, unsigned int index)
{
    return index < controller.presets.size() && controller.presets[index].fileKind != TKPresetFileKind::factory;
}

// Runs an event handler of the browser. A preset that is gone by the time the event arrives (a failed
// QVNChecked look-up) or a controller failure (a JSON error) ends the handler without further effect:
// no exception may leave an event handler and end the host's process.
template <typename Handler>
bool guardedEvent(Handler&& handler) noexcept
{
    try
    {
        if constexpr (std::is_same_v<decltype(handler()), bool>)
            return handler();
        else
        {
            handler();
            return true;
        }
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace TKQPresetLookups
