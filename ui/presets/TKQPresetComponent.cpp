/*
 * Turns the controller's sections into a column of section elements and keeps their sizes, places
 * and row components in step with what the parent shows. A change of size or position ends in
 * updateShownRows, which lets each section lay out the rows in view and, when heights change,
 * sizes and stacks the sections again until nothing moves. Ticks take the other path, through
 * layOutMoreRows, which measures rows ahead of the view and moves the list to make up for growth
 * above it. On both paths layoutSections has to run before stackHeaders, because stacking adds up
 * the heights just set.
 */
#include "ui/presets/TKQPresetComponent.h"

#include "ui/controls/input/keys.h"
#include "ui/presets/TKQPresetLookups.h"

#include <algorithm>
#include <unordered_map>

TKQPresetComponent::TKQPresetComponent(std::shared_ptr<TKQPresetController> controllerToUse)
    : controller(std::move(controllerToUse))
{
    // The list itself takes no clicks, but its sections and their rows do.
    setInterceptsMouseClicks(false, true);
    controller->currentPresetIndexChanged.connect(&TKQPresetComponent::currentPresetChanged, this);

    const auto& sections = controller->sections;
    const auto& presets = controller->presets;
    for (uint32_t i = 0; i < sections.size(); ++i)
    {
        const TKPresetSection& section = sections[i];
        // Copies: the list shows what it was built from until the view builds the next one.
        const auto first = std::min<size_t>(section.firstPreset, presets.size());
        // Both ends are clamped to the presets that exist: with 10 presets, a section starting at
        // 8 with a count of 5 gets records 8 and 9, and one starting at 12 gets none. Adding in
        // size_t keeps a large start and count from wrapping at 32 bits.
        const auto end = std::min<size_t>(size_t(section.firstPreset) + section.presetCount, presets.size());
        std::vector<TKPresetRecord> records(presets.begin() + static_cast<std::ptrdiff_t>(first),
                                            presets.begin() + static_cast<std::ptrdiff_t>(end));

        auto header = std::make_shared<TKQHeaderElement>(controller, i, section.fileKind == TKPresetFileKind::factory,
                                                         section.firstPreset, std::move(records));
        header->getPainter()->isLastSection.store(i + 1 == sections.size());
        headers.push_back(header);
        ownedChildren.push_back(header);
        addAndMakeVisible(*header);
        // One section's change of height moves all sections below it, so the whole list is laid
        // out again.
        header->layoutChanged.connect(&TKQPresetComponent::updateLayout, this);
    }
}

TKQPresetComponent::~TKQPresetComponent() { removeAllChildren(); }

int TKQPresetComponent::sectionHeight(TKQHeaderElement& header, const TKQPresetController& controller, int width)
{
    // The open state comes from the controller, not from the element. An index past the
    // controller's present sections counts as closed, and a closed section is never asked for its
    // rows' height.
    const uint32_t index = header.getSectionIndex();
    if (index >= controller.sections.size() || !controller.sections[index].expanded)
        return closedSectionHeight;
    return TKQHeaderElement::headerHeight + header.rowsHeight(width) + 2;
}

int TKQPresetComponent::layoutSections(const std::vector<std::shared_ptr<TKQHeaderElement>>& headers,
                                       const TKQPresetController& controller, int width)
{
    int total = 0;
    for (const auto& header : headers)
    {
        const int height = sectionHeight(*header, controller, width);
        // Only the size changes here. Sections may overlap or leave gaps until the caller stacks
        // them.
        header->setBounds(header->getX(), header->getY(), width, height);
        total += height;
    }
    return total;
}

void TKQPresetComponent::adoptLayouts(const TKQPresetComponent& earlier)
{
    TKQHeaderElement::EarlierRows earlierRows;
    for (const auto& header : earlier.headers)
    {
        const auto& records = header->getRecords();
        // The map holds pointers into the earlier list, so that list must stay unchanged until the
        // loop below is done. Where several rows share a uuid, emplace keeps the first one met.
        for (const auto& [position, layout] : header->getRowLayouts())
            if (layout.width != 0 && position < records.size())
                earlierRows.emplace(records[position].uuid, std::make_pair(&records[position], &layout));
    }
    for (const auto& header : headers)
        header->adoptLayouts(earlierRows);
}

void TKQPresetComponent::updateLayout()
{
    const int width = getWidth();
    const int height = layoutSections(headers, *controller, width);
    setBounds(getX(), getY(), width, height);
    // Called directly because setBounds reports only a real change: if one section grows by 40 and
    // another shrinks by 40, the total is the same but the sections between them still have to
    // move.
    resized();
}

// The index is not needed here, since each row component listens to the same signal and updates
// its own highlight.
void TKQPresetComponent::currentPresetChanged(unsigned int)
{
    updateLayout();
    markSubtreeDirty();
}

bool TKQPresetComponent::keyPressed(const juce::KeyPress& key)
{
    const TKQKeys::Key pressed = TKQKeys::keyFor(key);
    if (!TKQKeys::isArrow(pressed))
        return false;
    // There is no wrap at the ends: with 5 presets and index 4, down finds 5 < 5 false and returns
    // false, as up does at index 0. The key then counts as not handled, which is also the result
    // without a current preset.
    return TKQPresetLookups::guardedEvent([&] {
        const QVNChecked<unsigned int> current = TKQPresetLookups::currentPreset(*controller);
        if (!current.isValid())
            return false;
        const unsigned int index = current.value();
        if (pressed == TKQKeys::Key::down || pressed == TKQKeys::Key::right)
            return index + 1 < controller->presets.size()
                   && controller->loadPreset(index + 1, TKQPresetController::undoableLoad, true);
        return index != 0 && controller->loadPreset(index - 1, TKQPresetController::undoableLoad, true);
    });
}

void TKQPresetComponent::lookAndFeelChanged()
{
    updateLayout();
    markSubtreeDirty();
}

void TKQPresetComponent::stackHeaders()
{
    int y = 0;
    for (const auto& header : headers)
    {
        header->setTopLeftPosition(0, y);
        y += header->getHeight();
    }
}

void TKQPresetComponent::resized()
{
    stackHeaders();
    updateShownRows();
}

// Scrolling moves the list inside its parent, so a new position means other rows are in view.
void TKQPresetComponent::moved() { updateShownRows(); }

juce::Range<int> TKQPresetComponent::visibleRange() const
{
    const juce::Range<int> whole(0, getHeight());
    // For a list 1000 high at y -150 in a parent 400 high, this gives 150 to 550.
    if (const auto* parent = getParentComponent())
        return whole.getIntersectionWith({ -getY(), parent->getHeight() - getY() });
    return whole;
}

void TKQPresetComponent::updateShownRows()
{
    // Laying out what came into view changes the list's size, which may move it again (the viewport
    // keeps its content within bounds): such a nested call is done by the loop of the first.
    if (updatingRows)
    {
        rowsPending = true;
        return;
    }
    const juce::ScopedValueSetter<bool> updating(updatingRows, true);
    // Each pass lays out at least one more row or ends; the bound only guards against a size that
    // never settles.
    for (int pass = 0; pass < 64; ++pass)
    {
        // Cleared before the sections are touched, so that a nested call during this pass is
        // noticed at its end and leads to another pass with a fresh view.
        rowsPending = false;
        const juce::Range<int> view = visibleRange();
        bool heightsChanged = false;
        for (const auto& header : headers)
        {
            const juce::Range<int> span = view.getIntersectionWith({ header->getY(), header->getBottom() });
            // The call stands left of the || so that it runs for every section, even after one has
            // changed. A section out of view gets an empty span, which makes it hide its rows.
            heightsChanged = header->showRowsIn(span.isEmpty() ? juce::Range<int>() : span - header->getY()) || heightsChanged;
        }
        if (heightsChanged)
        {
            const int height = layoutSections(headers, *controller, getWidth());
            stackHeaders();
            setSize(getWidth(), height);
        }
        if (!heightsChanged && !rowsPending)
            break;
    }
    // Done last, so that distances are measured from the settled view and not from a passing one.
    releaseFarRows();
}

juce::Range<int> TKQPresetComponent::viewWithMargin(int pages) const
{
    const juce::Range<int> view = visibleRange();
    // A view of 150 to 550 with 3 pages becomes -1050 to 1750, which may reach past the list. An
    // empty view still counts as one header height per page.
    const int margin = pages * std::max(view.getLength(), TKQHeaderElement::headerHeight);
    return { view.getStart() - margin, view.getEnd() + margin };
}

void TKQPresetComponent::releaseFarRows()
{
    const juce::Range<int> keep = viewWithMargin(pagesKept);
    for (const auto& header : headers)
        header->releaseRowsOutside(keep - header->getY());
}

bool TKQPresetComponent::layOutMoreRows(int count)
{
    // The view's top and the sections' places stay as they are through the loop, so all spans and
    // shifts refer to the same geometry. Resizing and stacking wait until after it.
    const int viewTop = visibleRange().getStart();
    const juce::Range<int> near = viewWithMargin(pagesLaidOutAhead);
    int budget = count;
    int shift = 0;
    bool laidOut = false;
    for (const auto& header : headers)
    {
        if (budget <= 0)
            break;
        const juce::Range<int> span = near.getIntersectionWith({ header->getY(), header->getBottom() });
        if (span.isEmpty())
            continue;
        const int before = budget;
        shift += header->layOutRowsNear(budget, viewTop - header->getY(), span - header->getY());
        // A smaller budget shows that rows were laid out, even when their heights came out as
        // estimated.
        laidOut = laidOut || budget != before;
    }
    if (!laidOut)
        return false;
    const int height = layoutSections(headers, *controller, getWidth());
    // Compared before setBounds replaces the old height. The shift counts on its own, since growth
    // above the view can be cancelled by shrinkage below it.
    const bool changed = height != getHeight() || shift != 0;
    stackHeaders();
    // If rows above the view grew by 12, a list at y -150 goes to -162, and the row at the top of
    // the view stays where it was.
    setBounds(getX(), getY() - shift, getWidth(), height);
    updateShownRows();
    return changed;
}

bool TKQPresetComponent::rowsNearViewLaidOut() const
{
    // Uses the same margin as layOutMoreRows, so both agree on which rows are near.
    const juce::Range<int> near = viewWithMargin(pagesLaidOutAhead);
    return std::all_of(headers.begin(), headers.end(), [&](const auto& header) {
        const juce::Range<int> span = near.getIntersectionWith({ header->getY(), header->getBottom() });
        return span.isEmpty() || header->rowsLaidOutIn(span - header->getY());
    });
}

bool TKQPresetComponent::updateAnimations(bool force)
{
    bool needsRepaint = TKQMetaComponent::updateAnimations(force);
    // Not while a button is down: a dragged thumb or row keeps the geometry it started with.
    if (juce::isShownOnDesktop(*this) && !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        needsRepaint = layOutMoreRows(rowsLaidOutPerTick) || needsRepaint;
    return needsRepaint;
}
