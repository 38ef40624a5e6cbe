/*
 * Lays a form's fields out in one centred column and moves the keyboard focus through them.
 * setComponents() replaces the fields, whose bounds the caller has already set, and resized()
 * reads those bounds and positions each child with a transform alone. The focus traverser gets its
 * own copy of the field list, so it keeps those fields alive and does not see a later
 * setComponents().
 */
#include "ui/editor/forms/TKQGenericForm.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double goldenSection = 0.38196602;

bool isFloating(juce::Component& component)
{
    return static_cast<bool>(component.getProperties().getWithDefault("floating", false));
}

// Offsets are whole points, halves away from zero.
int roundedOffset(double value) { return static_cast<int>(std::round(value)); }

// JUCE keeps a component's own disabled flag private; inside an enabled form, isEnabled is that flag.
bool ownFlagDisabled(juce::Component& component)
{
    // A disabled parent makes isEnabled false for its children too, so the flag is blamed only
    // when the parent is enabled or absent.
    auto* parent = component.getParentComponent();
    return !component.isEnabled() && (parent == nullptr || parent->isEnabled());
}
} // namespace

TKQGenericForm::GenericFormFocusTraverser::GenericFormFocusTraverser(std::vector<std::shared_ptr<juce::Component>> formFields)
    : fields(std::move(formFields))
{
}

juce::Component* TKQGenericForm::GenericFormFocusTraverser::getDefaultComponent(juce::Component*) { return nullptr; }

juce::Component* TKQGenericForm::GenericFormFocusTraverser::getNextComponent(juce::Component* current)
{
    return search(current, 1);
}

juce::Component* TKQGenericForm::GenericFormFocusTraverser::getPreviousComponent(juce::Component* current)
{
    return search(current, -1);
}

juce::Component* TKQGenericForm::GenericFormFocusTraverser::search(juce::Component* current, int direction) const
{
    const int count = static_cast<int>(fields.size());
    if (count == 0)
        return nullptr;
    const auto found = std::find_if(fields.begin(), fields.end(), [current](const auto& field) { return field.get() == current; });
    // A component outside the list starts at -1, so a forward search begins at the first field and
    // a backward one at the last.
    int position = found != fields.end() ? static_cast<int>(found - fields.begin()) : -1;
    // One pass over the list: every field is tried at most once.
    for (int tried = 0; tried < count; ++tried)
    {
        if (direction > 0)
            position = position < 0 || position == count - 1 ? 0 : position + 1;
        else
            position = position <= 0 ? count - 1 : position - 1;
        juce::Component& candidate = *fields[static_cast<size_t>(position)];
        if (candidate.getWantsKeyboardFocus() && !ownFlagDisabled(candidate))
            return &candidate;
    }
    return nullptr;
}

void TKQGenericForm::setComponents(const std::vector<std::shared_ptr<juce::Component>>& components)
{
    // Counts down so that removing a child does not shift the indexes still to come. The children
    // leave before the shared pointers to them are dropped below.
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        removeChildComponent(i);
    fields.clear();
    ownedChildren.clear();

    fields = components;
    for (const auto& field : fields)
    {
        if (dynamic_cast<juce::TKQComponent*>(field.get()) != nullptr)
            ownedChildren.push_back(field);
        field->setVisible(true);
        addAndMakeVisible(field.get());
    }
    markSubtreeDirty();
}

std::unique_ptr<juce::ComponentTraverser> TKQGenericForm::createKeyboardFocusTraverser()
{
    return std::make_unique<GenericFormFocusTraverser>(fields);
}

void TKQGenericForm::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // The right edge counts, not the width, so a field's left offset widens the column.
    int columnWidth = 0;
    for (auto* child : getChildren())
        if (!isFloating(*child))
            columnWidth = std::max(columnWidth, child->getX() + child->getWidth());

    std::vector<juce::Point<int>> offsets;
    int stacked = 0;
    for (auto* child : getChildren())
    {
        // The translation is added to the field's own x and y. In a column 360 wide, a field at x
        // 10 with width 300 gets (360 - 310) * 0.5 = 25 and so starts at 35. A floating field gets
        // the current stacking height but does not advance it.
        offsets.push_back({ roundedOffset((columnWidth - child->getX() - child->getWidth()) * 0.5), stacked });
        if (!isFloating(*child))
            stacked += child->getY() + child->getHeight();
    }

    // With 312 points of height and 112 stacked, 200 * 0.38196602 = 76.4 puts the column 76 points
    // down.
    const int vertical = placeAtGoldenSection ? roundedOffset((getHeight() - stacked) * goldenSection) : 0;
    const int horizontal = roundedOffset((getWidth() - columnWidth) * 0.5);
    // Bounds stay as the subclass set them, so a repeated resized() starts from the same numbers
    // and offsets do not add up.
    for (size_t i = 0; i < offsets.size(); ++i)
        getChildComponent(static_cast<int>(i))
            ->setTransform(juce::AffineTransform::translation(static_cast<float>(offsets[i].x + horizontal),
                                                              static_cast<float>(offsets[i].y + vertical)));
}
