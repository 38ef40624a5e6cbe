/*
 * Records the parameter values together with the preset's uuid and modified flag, and puts them
 * back. apply sets the parameters first and the preset state last, so the flag it hands over is
 * the captured one, whatever listeners did to it in between.
 */
#include "plugin/StateSnapshot.h"

#include "plugin/ParameterNotification.h"
#include "plugin/TKQPresetController.h"
#include "product/ParameterIndex.h"

namespace
{
constexpr int parameterCount = QVNParameter::count;
} // namespace

void StateSnapshot::capture(juce::String uuid)
{
    values.clearQuick();
    const auto& parameters = processor->getParameters();
    for (int i = 0; i < parameterCount && i < parameters.size(); ++i)
        values.add({ i, parameters[i]->getValue() });
    presetUuid = std::move(uuid);
    const auto controller = presetController.lock();
    // Without a controller the state counts as modified.
    modified = controller == nullptr || controller->modified;
}

void StateSnapshot::apply() const
{
    const auto& parameters = processor->getParameters();
    for (const auto& [index, value] : values)
        if (index >= 0 && index < parameters.size())
            setParameterNotifyingHost(*parameters[index], value);

    const auto controller = presetController.lock();
    if (controller == nullptr)
        return;
    if (presetUuid.isNotEmpty())
    {
        // The flag travels with this call, so the direct assignment below serves snapshots without
        // a uuid.
        controller->setCurrentPresetByUuid(presetUuid, modified);
        return;
    }
    const bool changed = controller->modified != modified;
    controller->modified = modified;
    if (changed)
        controller->modifiedChanged.emit(modified);
}
