/*
 * Listens to the processor's parameters, applies the rules between linked ones and turns edits
 * into undo steps. A gesture's begin records the old values in pendingAction, its end adds the new
 * ones, and the undo manager then receives the action; a preset change fills the same member
 * through capture. Link rules run only for a parameter in linkedGestures, that is, while its
 * gesture is open. A/B switching keeps one snapshot per label, storing the side it leaves and
 * applying the one it enters.
 */
#include "plugin/TKQParameterManager.h"

#include "plugin/ParameterNotification.h"
#include "plugin/TKQPresetController.h"
#include "plugin/TKQUndoManager.h"
#include "product/ParameterSnapping.h"
#include "product/ProductParamDefinitions.h"

#include <algorithm>

namespace
{
constexpr int lastParameter = QVNParameter::count - 1;

bool isParameter(int index)
{
    return index >= 0 && index <= lastParameter;
}

float maximumOf(int index)
{
    return paramDefinitions[static_cast<size_t>(index)].maxValue;
}

bool lists(const juce::Array<std::pair<int, float>>& values, int index)
{
    return std::any_of(values.begin(), values.end(), [index](const auto& pair) { return pair.first == index; });
}

// Overwrites the first pair of the index, or appends one.
void setPair(juce::Array<std::pair<int, float>>& values, int index, float value)
{
    for (auto& pair : values)
    {
        if (pair.first == index)
        {
            pair.second = value;
            return;
        }
    }
    values.add({ index, value });
}

// The value the rule of `driver` allows `constrained` to keep, with `driving` the driver's value.
float constrainedValue(const TKParamSpec& driver, float driving, float constrained)
{
    if (!driver.linkedParameters.empty())
        return driving == 1.0f ? 0.0f : constrained;
    // With a partnerRatio of 0.5 and a driving value of 10, the constrained value may be at most
    // 5; under a lowerPartner rule the same numbers make 5 the least.
    if (driver.upperPartner != -1)
        return std::min(constrained, driver.partnerRatio * driving);
    if (driver.lowerPartner != -1)
        return std::max(constrained, driver.partnerRatio * driving);
    return 0.0f;
}
} // namespace

TKQParameterManager::TKQParameterManager(juce::AudioProcessor* processorToUse, TKQUndoManager* undoManagerToUse)
    : processor(processorToUse), undoManager(undoManagerToUse)
{
    linkedGestures.reserve(10);
    processor->addListener(this);
}

TKQParameterManager::~TKQParameterManager()
{
    // Balances addListener in the constructor, so the processor must outlive this object.
    processor->removeListener(this);
}

// An index past the processor's list reads as 0; callers rule out negative ones first.
float TKQParameterManager::normalisedValueOf(int index) const
{
    const auto& parameters = processor->getParameters();
    return index < parameters.size() ? parameters[index]->getValue() : 0.0f;
}

bool TKQParameterManager::controllerModified() const
{
    const auto controller = presetController.lock();
    return controller == nullptr || controller->modified;
}

void TKQParameterManager::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float normalisedValue)
{
    if (!isParameter(index))
        return;
    valueChanged.emit(index, normalisedValue);
    if (linkedGestures.count(index) != 0)
        applyLinkRules(index, normalisedValue);
}

// Works in plain values: a normalised value is multiplied by its parameter's maximum, snapped and
// constrained, then divided back before it is sent. With a maximum of 20, 0.25 is 5 before
// snapping.
void TKQParameterManager::applyLinkRules(int index, float normalisedValue)
{
    const auto& parameters = processor->getParameters();
    const TKParamSpec& driver = paramDefinitions[static_cast<size_t>(index)];
    const float driving = snapParameterValue(static_cast<unsigned>(index), normalisedValue * maximumOf(index));
    for (const int target : linkedTargets(static_cast<uint32_t>(index)))
    {
        if (!isParameter(target) || target >= parameters.size())
            continue;
        const float current = snapParameterValue(static_cast<unsigned>(target), normalisedValueOf(target) * maximumOf(target));
        const float allowed = snapParameterValue(static_cast<unsigned>(target), constrainedValue(driver, driving, current));
        // Both sides are snapped, so a target that already obeys the rule compares equal and is
        // not sent again.
        if (allowed != current)
        {
            setParameterNotifyingHost(*parameters[target], allowed / maximumOf(target));
            continue;
        }
        // The target already satisfies the driver; its own rule may push the driver back.
        const TKParamSpec& targetRule = paramDefinitions[static_cast<size_t>(target)];
        const float pushed = snapParameterValue(static_cast<unsigned>(index), constrainedValue(targetRule, current, driving));
        if (pushed != driving && index < parameters.size())
            setParameterNotifyingHost(*parameters[index], pushed / maximumOf(index));
    }
}

void TKQParameterManager::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&)
{
}

void TKQParameterManager::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    if (!isParameter(index))
        return;
    if (pendingAction == nullptr)
    {
        pendingAction = std::make_unique<ChangeAction>(processor, presetController);
        pendingAction->before.modified = controllerModified();
    }

    // Listed once: a second begin on an open parameter would never be matched by its end.
    auto& before = pendingAction->before.values;
    if (!lists(before, index))
        before.add({ index, normalisedValueOf(index) });
    for (const int target : linkedTargets(static_cast<uint32_t>(index)))
    {
        if (!isParameter(target))
            continue;
        // Targets are recorded too, because the link rules may move them during this gesture and
        // the step needs their old values.
        if (!lists(before, target))
            before.add({ target, normalisedValueOf(target) });
        linkedGestures.insert(index);
    }
}

void TKQParameterManager::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    // An end counts only if its begin was recorded; one that arrives after the action was handed
    // over is ignored.
    if (!isParameter(index) || pendingAction == nullptr || !lists(pendingAction->before.values, index))
        return;

    auto& action = *pendingAction;
    setPair(action.after.values, index, normalisedValueOf(index));
    if (linkedGestures.count(index) != 0)
    {
        for (const int target : linkedTargets(static_cast<uint32_t>(index)))
            if (isParameter(target))
                setPair(action.after.values, target, normalisedValueOf(target));
        linkedGestures.erase(index);
    }

    // Overlapping gestures make one step, recorded when the last of them ends.
    if (action.after.values.size() != action.before.values.size())
        return;

    if (action.after.values == action.before.values && action.after.presetUuid == action.before.presetUuid)
    {
        pendingAction.reset();
        return;
    }

    action.after.modified = controllerModified();
    // A gesture's begin leaves presetUuid unset, whereas beginPresetChange asks for the new set
    // itself.
    if (action.before.presetUuid.isEmpty())
        undoManager->startNewSetAfterGestureIfDue(TKQUndoManager::currentTimeMs());
    undoManager->perform(pendingAction.release(), false);
}

// Has to run before the preset's values are applied, with endPresetChange after them. An action
// still pending from a gesture is destroyed when the new one replaces it.
void TKQParameterManager::beginPresetChange(juce::String uuid)
{
    undoManager->newSet = true;
    pendingAction = std::make_unique<ChangeAction>(processor, presetController);
    pendingAction->before.capture(std::move(uuid));
}

void TKQParameterManager::endPresetChange(juce::String uuid)
{
    if (pendingAction == nullptr)
        return;
    pendingAction->after.capture(std::move(uuid));
    undoManager->perform(pendingAction.release(), false);
}

// State 0 is A, 1 is B, and the new state is returned. Going from 0 to 1 stores the current state
// as A, then applies B; if B was never stored, the current values stay. With copy, both labels
// take the current state and nothing is applied, yet the state still switches.
int TKQParameterManager::toggleAB(const juce::String& uuid, bool copy)
{
    const int old = abState;
    abState = 1 - old;
    if (copy)
    {
        storeSnapshot("A", uuid);
        storeSnapshot("B", uuid);
        return abState;
    }

    const std::string left = old == 0 ? "A" : "B";
    const std::string entered = old == 0 ? "B" : "A";
    storeSnapshot(left, uuid);
    // Held here: applying may re-enter and replace the stored snapshot.
    const auto found = abSnapshots.find(entered);
    if (found != abSnapshots.end())
    {
        const std::shared_ptr<StateSnapshot> snapshot = found->second;
        snapshot->apply();
    }
    return abState;
}

// Puts a new object under the label and leaves the old one unchanged, so a snapshot that toggleAB
// is applying stays intact.
void TKQParameterManager::storeSnapshot(juce::String label, juce::String uuid)
{
    auto snapshot = std::make_shared<StateSnapshot>();
    snapshot->processor = processor;
    snapshot->presetController = presetController;
    snapshot->capture(std::move(uuid));
    abSnapshots[label.toStdString()] = std::move(snapshot);
}

// An upper partner takes precedence over a lower one, and either hides linkedParameters. A
// negative index cast to uint32_t exceeds lastParameter and gives no targets.
std::vector<int> TKQParameterManager::linkedTargets(uint32_t index) const
{
    if (index > static_cast<uint32_t>(lastParameter))
        return {};
    const TKParamSpec& definition = paramDefinitions[index];
    if (definition.upperPartner != -1)
        return { definition.upperPartner };
    if (definition.lowerPartner != -1)
        return { definition.lowerPartner };
    return definition.linkedParameters;
}
