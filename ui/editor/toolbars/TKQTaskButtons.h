#pragma once

#include "ui/controls/widgets/TKQTextButton.h"
#include "ui/render/TKQComponent.h"

#include "base/TKQSignals.h"
#include "product/TKTaskButtonId.h"
#include "product/TKToolbarItemSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

// The large one-glyph buttons of the side column, one per task-button item of the item table. The row
// itself lets clicks through to its buttons. Message thread; the painters run on the render thread.
class TKQTaskButtons : public juce::TKQComponent, public TKQSignals::Trackable
{
public:
    explicit TKQTaskButtons(const std::map<int, TKToolbarItemSpec>& itemTable);

    void resized() override;
    // Ticks every button; the buttons mark their own layers, so the row never asks for a repaint.
    bool updateAnimations(bool force) override;

    // Throws std::out_of_range for an id missing from the table; ids without a task make no button.
    void buildButton(int id);

    std::map<int, std::unique_ptr<TKQTextButton>> buttons;

private:
    const std::map<int, TKToolbarItemSpec> items;
};

// The label of a task button; "" for any other value.
juce::String taskButtonName(TKTaskButtonId id);
