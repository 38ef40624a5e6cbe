#pragma once

// Tab order over the parameter controls: row r of the cycle is the control of parameter tabOrder[r],
// so Tab walks Bit Depth, Dither Amount, Noise Shaping, Auto Blanking, power and back. Rows whose
// control cannot take the focus are passed over. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TKQControl;

// The first focusable row after startRow, stepping by step (mod 5) and trying each row at most once;
// -1 when none is focusable.
int32_t nextFocusableRow(int32_t startRow, int32_t step, const std::function<bool(int32_t row)>& focusable);

class TKQControlFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    static constexpr int32_t rowCount = 5;

    // controls are indexed by parameter and read when the traverser is asked, so they may change after;
    // the advanced-pane flag is the one in force when the traverser is made.
    TKQControlFocusTraverser(juce::Component& editor, const std::vector<std::shared_ptr<TKQControl>>& controls,
                             bool advancedPaneOpen);
    ~TKQControlFocusTraverser() override;

    juce::Component* getDefaultComponent(juce::Component* parentComponent) override;
    juce::Component* getNextComponent(juce::Component* current) override;
    juce::Component* getPreviousComponent(juce::Component* current) override;

    // Whether the control of a row can take the focus now. A row above 4 throws std::out_of_range.
    bool isFocusable(int32_t row) const;

private:
    juce::Component* adjacent(juce::Component* current, int32_t step, int32_t rowForOthers);
    TKQControl* controlOfRow(int32_t row) const;

    juce::Component& editor;
    const std::vector<std::shared_ptr<TKQControl>>& controls;
    const bool advancedPaneOpen;
};
