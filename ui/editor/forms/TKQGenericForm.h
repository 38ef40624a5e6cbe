#pragma once

#include "ui/render/TKQComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The container behind every form the modal viewer shows: its fields stand in one column, each centred
// and stacked below the previous one, the column placed at the golden section of the free height, and
// Tab walks the same list with wrap-around. A field with the component property "floating" set to true
// is placed like the others but takes no room. Message thread.
class TKQGenericForm : public juce::TKQMetaComponent
{
public:
    // Tab order over the form's fields as they were when the traverser was made.
    class GenericFormFocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        explicit GenericFormFocusTraverser(std::vector<std::shared_ptr<juce::Component>> formFields);

        juce::Component* getDefaultComponent(juce::Component* parent) override;
        juce::Component* getNextComponent(juce::Component* current) override;
        juce::Component* getPreviousComponent(juce::Component* current) override;

    private:
        juce::Component* search(juce::Component* current, int direction) const;

        std::vector<std::shared_ptr<juce::Component>> fields;
    };

    // Subclasses set each field's bounds first: x is the left offset the centring counts, y a gap above it.
    void setComponents(const std::vector<std::shared_ptr<juce::Component>>& components);

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void resized() override;

    std::vector<std::shared_ptr<juce::Component>> fields;
    bool placeAtGoldenSection = true;
};
