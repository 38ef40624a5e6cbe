/*
 * Moves the keyboard focus through the parameter controls in the product's display order. A row is
 * a place in that order, and a table built at load time turns it into a parameter index, which is
 * also the control's index in the editor's list. Moves in both directions share one search, which
 * starts at the current control's row and wraps round until it meets a row that can take the
 * focus. Whether the advanced pane counts is fixed when the traverser is constructed.
 */
#include "ui/editor/TKQControlFocusTraverser.h"

#include "product/ProductDefinition.h"
#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControl.h"

namespace
{
// The product's tab order as an array, so that a row out of range reports "array::at".
std::array<int32_t, TKQControlFocusTraverser::rowCount> tabOrder()
{
    std::array<int32_t, TKQControlFocusTraverser::rowCount> order {};
    for (size_t row = 0; row < order.size(); ++row)
        order[row] = parameterDisplayOrder.at(row);
    return order;
}

const std::array<int32_t, TKQControlFocusTraverser::rowCount> rows = tabOrder();

}

// Tries each row at most once for a step of 1 or rowCount - 1, with startRow last, so a lone
// focusable control finds itself again. Returns -1 if no row qualifies.
int32_t nextFocusableRow(int32_t startRow, int32_t step, const std::function<bool(int32_t row)>& focusable)
{
    constexpr int32_t count = TKQControlFocusTraverser::rowCount;
    int32_t row = startRow;
    for (int32_t tried = 0; tried < count; ++tried)
    {
        // Adding count before the second remainder keeps the row in range for a negative step too:
        // with 10 rows, row 0 and step -1 give -1, then 9.
        row = ((row + step) % count + count) % count;
        if (focusable(row))
            return row;
    }
    return -1;
}

TKQControlFocusTraverser::TKQControlFocusTraverser(juce::Component& editorToUse,
                                                   const std::vector<std::shared_ptr<TKQControl>>& controlsToUse,
                                                   bool advancedPaneIsOpen)
    : editor(editorToUse), controls(controlsToUse), advancedPaneOpen(advancedPaneIsOpen)
{
}

TKQControlFocusTraverser::~TKQControlFocusTraverser() = default;

// Gives nullptr when the list holds no control for the row's parameter. A row outside the table
// makes at() throw.
TKQControl* TKQControlFocusTraverser::controlOfRow(int32_t row) const
{
    const auto index = static_cast<size_t>(rows.at(static_cast<size_t>(row)));
    return index < controls.size() ? controls[index].get() : nullptr;
}

bool TKQControlFocusTraverser::isFocusable(int32_t row) const
{
    const int32_t parameter = rows.at(static_cast<size_t>(row));
    // With the pane closed, its rows are skipped whatever state their controls are in.
    if (!advancedPaneOpen && TKPlacement::inAdvancedPane(paramDefinition(static_cast<size_t>(parameter)).placement))
        return false;
    const TKQControl* control = controlOfRow(row);
    // isEnabled and isShowing also ask every parent.
    return control != nullptr && control->isEnabled() && control->isVisible() && control->isShowing()
           && control->getWantsKeyboardFocus() && !control->isObscured();
}

// From a parameter control the search starts at its own row. From any other component only
// rowForOthers is tested, and nullptr is returned if it cannot take the focus.
juce::Component* TKQControlFocusTraverser::adjacent(juce::Component* current, int32_t step, int32_t rowForOthers)
{
    if (auto* control = dynamic_cast<TKQControl*>(current))
    {
        const int32_t start = paramDefinitions.at(control->getParameterIndex()).displayRow;
        const int32_t row = nextFocusableRow(start, step, [this](int32_t r) { return isFocusable(r); });
        return row < 0 ? nullptr : controlOfRow(row);
    }
    return isFocusable(rowForOthers) ? controlOfRow(rowForOthers) : nullptr;
}

juce::Component* TKQControlFocusTraverser::getNextComponent(juce::Component* current)
{
    return adjacent(current, 1, 0);
}

juce::Component* TKQControlFocusTraverser::getPreviousComponent(juce::Component* current)
{
    // A step of rowCount - 1 is one row back after wrapping: with 10 rows, row 3 plus 9 is 12,
    // which becomes 2. From other components, going back starts at the last row.
    return adjacent(current, rowCount - 1, rowCount - 1);
}

// The window itself is the default, not a control. Where clicks do not give focus it wants none,
// and there is no default.
juce::Component* TKQControlFocusTraverser::getDefaultComponent(juce::Component*)
{
    return editor.getWantsKeyboardFocus() && editor.isEnabled() ? &editor : nullptr;
}
