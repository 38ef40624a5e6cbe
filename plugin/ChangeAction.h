#pragma once

#include "plugin/StateSnapshot.h"
#include "plugin/TKQUndoableAction.h"

// One undo step of parameter values: a change gesture or a preset load (message thread).
class ChangeAction : public TKQUndoableAction
{
public:
    ChangeAction(juce::AudioProcessor* processorToUse, const std::weak_ptr<TKQPresetController>& presetController)
        : before { processorToUse, {}, {}, false, presetController },
          after { processorToUse, {}, {}, false, presetController },
          processor(processorToUse)
    {
    }

    bool perform() override
    {
        after.apply();
        return true;
    }

    bool undo() override
    {
        before.apply();
        return true;
    }

    StateSnapshot before;
    StateSnapshot after;
    juce::AudioProcessor* processor;
};
