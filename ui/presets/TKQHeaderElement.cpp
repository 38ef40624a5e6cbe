/*
 * Shows one section of the preset list: a header strip that opens and closes it, with its presets
 * as rows below. Row components are handed to the rows in view and reused as the list scrolls; the
 * other rows are known by a measured or estimated height. rowsHeight has to run first, since it
 * fills rowTops, on which the other row methods depend. showRowsIn then lays out and shows a span,
 * while layOutRowsNear and releaseRowsOutside add and drop layouts around the view. Mouse events
 * from the rows return through handlePresetMouse, which loads a preset or drags it within the
 * section.
 */
#include "ui/presets/TKQHeaderElement.h"

#include "product/TKThemeColours.h"
#include "ui/controls/input/keys.h"
#include "ui/presets/TKQDropSlot.h"
#include "ui/presets/TKQPresetLookups.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkShader.h"

#include <algorithm>
#include <unordered_map>

namespace
{
constexpr uint32_t outline = 0xff111111;
const char* const triangleRight = "\xee\x84\x94"; // U+E114
const char* const triangleDown = "\xee\x84\x93";  // U+E113

// JUCE's Colour::brighter and Colour::darker: each of red, green and blue, truncated; alpha kept.
uint32_t brighter(uint32_t colour, float amount)
{
    uint32_t result = colour & 0xff000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const float c = static_cast<float>((colour >> shift) & 0xffu);
        // With amount 0.25 a channel of 64 becomes 255 - 191 / 1.25 = 102.2, stored as 102. A
        // channel of 255 stays 255, so nothing spills into the neighbouring channel.
        result |= static_cast<uint32_t>(255.0f - (255.0f - c) / (1.0f + amount)) << shift;
    }
    return result;
}

uint32_t darker(uint32_t colour, float amount)
{
    uint32_t result = colour & 0xff000000u;
    for (int shift = 0; shift <= 16; shift += 8)
        result |= static_cast<uint32_t>(static_cast<float>((colour >> shift) & 0xffu) / (1.0f + amount)) << shift;
    return result;
}
} // namespace

void TKQHeaderElement::Painter::paint(SkCanvas* canvas)
{
    if (scaffold == nullptr)
        return;
    const float w = static_cast<float>(scaffold->bounds.getWidth());
    const float h = static_cast<float>(scaffold->bounds.getHeight());
    const uint32_t base = scaffold->findColour(juce::TKQLookAndFeel::panelColourId);
    const bool dark = scaffold->lookAndFeel != nullptr && TKTheme::isDark(scaffold->lookAndFeel->themeMode.load());
    // A dark theme lightens the panel colour and a light one darkens it, so the header stands out
    // in both. Without a look-and-feel the theme counts as light.
    auto shade = [&](float amount) { return dark ? brighter(base, amount) : darker(base, amount); };
    const uint32_t line = shade(0.25f);

    SkPaint paint;
    const SkPoint points[2] = { { 0, 0 }, { 0, static_cast<float>(headerHeight) } };
    const SkColor colours[2] = { shade(0.1f), shade(0.15f) };
    paint.setShader(SkGradientShader::MakeLinear(points, colours, nullptr, 2, SkTileMode::kClamp));
    canvas->drawRect(SkRect::MakeXYWH(0, 0, w, static_cast<float>(headerHeight)), paint);

    SkPaint linePaint;
    linePaint.setColor(line);
    if (!isLastSection.load())
        canvas->drawRect(SkRect::MakeLTRB(0, h - 1, w, h), linePaint);
    if (expanded.load())
        canvas->drawRect(SkRect::MakeLTRB(0, 20, w, 21), linePaint);
    // The local copy keeps this text alive while it is drawn, even if styleTitleAndToggle stores a
    // new one meanwhile.
    if (const auto shown = title.load())
        shown->draw(canvas, { 0, 0 }, { 20, 0 }, { w + 20, 20 });
}

void TKQHeaderElement::DraggableElement::Painter::paint(SkCanvas* canvas)
{
    if (!markerVisible.load() || scaffold == nullptr)
        return;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStroke(true);
    paint.setStrokeWidth(3);
    paint.setColor(scaffold->findColour(juce::TKQLookAndFeel::dropIndicatorColourId));
    const float y = static_cast<float>(markerY.load());
    canvas->drawLine(0, y, static_cast<float>(scaffold->bounds.getWidth()), y, paint);
}

TKQHeaderElement::DraggableElement::DraggableElement(size_t rows)
    : rowCount(rows), painter(std::make_shared<Painter>())
{
    painter->scaffold = scaffold.get();
    setPainter(painter);
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    endDrag();
}

TKQHeaderElement::DraggableElement::~DraggableElement() = default;

void TKQHeaderElement::DraggableElement::startDrag(unsigned int position)
{
    // A lone row has nowhere to go. The drag then does not begin and dragging stays false, so the
    // release moves nothing.
    if (rowCount < 2 || position >= rowCount)
        return;
    dragIndex = position;
    dragging = true;
    setVisible(true);
}

void TKQHeaderElement::DraggableElement::endDrag()
{
    setVisible(false);
    dragging = false;
    dragIndex = 0;
    dragOffset = {};
}

// The drop marker takes its row count from the member records, which therefore has to be
// initialised before it. A sectionIndex outside the controller's sections is accepted and gives a
// closed section with an empty title.
TKQHeaderElement::TKQHeaderElement(std::shared_ptr<TKQPresetController> controllerToUse, uint32_t index, bool factory,
                                   uint32_t first, std::vector<TKPresetRecord> sectionRecords)
    : controller(std::move(controllerToUse)),
      sectionIndex(index),
      isFactory(factory),
      firstIndex(first),
      toggleButton(0, 2),
      records(std::move(sectionRecords)),
      dropMarker(std::make_unique<DraggableElement>(records.size())),
      painter(std::make_shared<Painter>())
{
    painter->scaffold = scaffold.get();
    setPainter(painter);

    const bool known = sectionIndex < controller->sections.size();
    styleTitleAndToggle();
    toggleButton.setWantsKeyboardFocus(false);
    // The button's state follows the section's expanded flag through applyOpenState, so a click
    // must not step it as well.
    toggleButton.cycleOnClick = false;
    toggleButton.scaffold->setColour(TKQTextButton::fillOnColourId, 0x00000000);
    toggleButton.scaffold->setColour(TKQTextButton::fillHighlightColourId, 0x00000000);
    toggleButton.setBounds(0, 0, 20, 20);
    toggleButton.clicked.connect(&TKQHeaderElement::toggleClicked, this);
    addAndMakeVisible(toggleButton);

    applyOpenState(known && controller->sections[sectionIndex].expanded);
    controller->sectionExpanded.connect(&TKQHeaderElement::syncOpenState, this);

    if (!isFactory)
        addChildComponent(*dropMarker);
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(true);
}

TKQHeaderElement::~TKQHeaderElement()
{
    // Detaches the children before the members that hold them are destroyed.
    removeAllChildren();
}

void TKQHeaderElement::styleTitleAndToggle()
{
    const uint32_t text = scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId);
    auto shaped = std::make_shared<TKQShapedText>();
    shaped->shape(sectionIndex < controller->sections.size() ? controller->sections[sectionIndex].title.toStdString() : std::string(),
                  TKQTextStyle(TKQFontKind::textRegular, text, TKQTextAlign::left, outline, 0, 14.0f), { 0, 0 });
    painter->title.store(std::move(shaped));

    const TKQTextStyle glyphStyle(TKQFontKind::symbols, text, TKQTextAlign::centre, outline, 0, 13.0f);
    toggleButton.setStateText(0, triangleRight, glyphStyle, false);
    toggleButton.setStateText(1, triangleDown, glyphStyle, false);
}

// The rows are not recoloured here: rowsHeight compares the text colour at its next call and drops
// the layouts made in the old one.
void TKQHeaderElement::lookAndFeelChanged()
{
    styleTitleAndToggle();
    scaffold->markPaintDirty();
    dropMarker->scaffold->markPaintDirty();
}

// Brings everything visible in line with the open flag, without changing the flag in the
// controller. Closing gives the rows back first. The last entry of rowTops is the bottom of the
// list measured from the section's top, so it already includes the header; before rowsHeight has
// run, an open section is only as high as its header.
void TKQHeaderElement::applyOpenState(bool open)
{
    if (!open)
        showRowsIn({});
    int height = headerHeight;
    if (open && !records.empty() && !rowTops.empty())
        height = rowTops.back();
    setBounds(getX(), getY(), getWidth(), height);
    toggleButton.setState(open ? 1 : 0, false);
    painter->expanded.store(open);
    scaffold->markPaintDirty();
    layoutChanged.emit();
}

// Writes the flag in the controller directly and applies it here; syncOpenState handles the
// changes the controller announces itself.
void TKQHeaderElement::toggleOpen()
{
    bool open = false;
    if (sectionIndex < controller->sections.size())
    {
        auto& section = controller->sections[sectionIndex];
        section.expanded = !section.expanded;
        open = section.expanded;
    }
    applyOpenState(open);
}

void TKQHeaderElement::syncOpenState(unsigned int index)
{
    if (index != sectionIndex)
        return;
    applyOpenState(sectionIndex < controller->sections.size() && controller->sections[sectionIndex].expanded);
}

void TKQHeaderElement::toggleClicked(unsigned int, unsigned int)
{
    toggleOpen();
    // Pressing the triangle, a button that takes no focus, gave the keyboard to the editor: the section
    // takes it back, so the browser's keys (arrows, n, ...) go on working without a click on a row.
    if (isShowing())
        grabKeyboardFocus();
}

void TKQHeaderElement::mouseDown(const juce::MouseEvent&)
{
    TKQPresetLookups::guardedEvent([this] { toggleOpen(); });
    scaffold->markPaintDirty();
}

bool TKQHeaderElement::hasLayout(size_t position) const { return findRowLayout(static_cast<unsigned int>(position)) != nullptr; }

// An entry made for another width, colour or scroll bar width counts as absent, so stale layouts
// may stay in the map until they are replaced or erased.
const TKQRowLayout* TKQHeaderElement::findRowLayout(unsigned int position) const
{
    const auto found = layouts.find(position);
    return found != layouts.end() && found->second.isFor(rowWidth, colour, barWidth) ? &found->second : nullptr;
}

// The result tells whether the row's height changed, not whether a layout was made; on true the
// caller has to run updateRowTops. A row measured for the first time had height 0 and so counts as
// changed, even if it matches the estimate.
bool TKQHeaderElement::layOutRow(size_t position)
{
    if (hasLayout(position))
        return false;
    TKQRowLayout& layout = layouts[static_cast<uint32_t>(position)];
    layout = TKQRowLayout::make(records[position], colour, barWidth, rowWidth);
    const bool changed = rowHeights[position] != layout.rowHeight();
    rowHeights[position] = layout.rowHeight();
    return changed;
}

// Builds one entry more than there are rows, so that rowTops[i + 1] - rowTops[i] is the height of
// any row, the last included. Heights of 18, 0 (not measured) and 30 with an estimate of 18 put
// the entries at 0, 18, 36 and 66 below the first row's top.
void TKQHeaderElement::updateRowTops()
{
    rowTops.resize(records.size() + 1);
    int y = headerHeight + 1;
    for (size_t i = 0; i < records.size(); ++i)
    {
        rowTops[i] = y;
        y += rowHeights[i] != 0 ? rowHeights[i] : estimatedRowHeight;
    }
    rowTops[records.size()] = y;
}

// Prepares the rows for a width and returns their total height without the header. An unchanged
// width, bar and colour cost nothing. An empty rowTops forces the full path, which is how
// adoptLayouts asks for a new measurement.
int TKQHeaderElement::rowsHeight(int width)
{
    const uint32_t textColour = scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId);
    const int32_t scrollBarWidth = getLookAndFeel().getDefaultScrollbarWidth();
    const bool sameGeometry = !rowTops.empty() && width == rowWidth && scrollBarWidth == barWidth;
    if (sameGeometry && textColour != colour)
    {
        // The colour does not change how a text wraps: the heights hold, so the list keeps its place;
        // only the layouts go, and the rows near the view are laid out again in the new colour.
        colour = textColour;
        layouts.clear();
    }
    else if (!sameGeometry)
    {
        rowWidth = width;
        colour = textColour;
        barWidth = scrollBarWidth;
        // Most rows are one line: a row not measured yet counts as one.
        TKPresetRecord oneLine;
        oneLine.name = "Preset";
        oneLine.note = "note";
        // The width of about a million points keeps the sample from wrapping, so this is the
        // height of a single line.
        estimatedRowHeight = records.empty() ? 0 : TKQRowLayout::make(oneLine, colour, barWidth, 1 << 20).rowHeight();
        // Heights hold for the layouts that still fit (adopted from an earlier list, or this width again).
        rowHeights.assign(records.size(), 0);
        // Each layout kept must also restore its height: layOutRow skips a row that has a fitting
        // layout, so a height left at 0 here would keep the row at the estimate.
        for (auto it = layouts.begin(); it != layouts.end();)
        {
            if (it->first < records.size() && it->second.isFor(rowWidth, colour, barWidth))
            {
                rowHeights[it->first] = it->second.rowHeight();
                ++it;
            }
            else
                it = layouts.erase(it);
        }
        updateRowTops();
    }
    return rowTops.back() - rowTops.front();
}

// Searches the row bottoms, which are rowTops from its second entry on, for the first one greater
// than y. With entries 21, 39, 57 and 87, y = 39 gives row 1, and y = 87 gives 3, the row count,
// meaning no row. rowTops must not be empty.
size_t TKQHeaderElement::rowAtOrBelow(int y) const
{
    return static_cast<size_t>(std::upper_bound(rowTops.begin() + 1, rowTops.end(), y) - (rowTops.begin() + 1));
}

bool TKQHeaderElement::layOutRowAt(unsigned int position)
{
    if (position >= records.size() || rowTops.empty() || rowWidth <= 0)
        return false;
    const bool changed = layOutRow(position);
    if (changed)
        updateRowTops();
    return changed;
}

// The hidden row stays a child of the section and waits in spareRows until showRowsIn needs a
// component again.
void TKQHeaderElement::hideRow(const std::shared_ptr<TKQPresetElement>& row)
{
    row->setVisible(false);
    row->releaseLayout();
    spareRows.push_back(row);
}

// First settles the heights in the span, then deals out components. An empty span, or a closed
// section, leaves first and end at 0, so every row is hidden unless it is being pressed. The
// result is true when any height changed and the section's total may have too.
bool TKQHeaderElement::showRowsIn(juce::Range<int> span)
{
    const bool showing = isOpen() && !span.isEmpty() && rowWidth > 0 && !records.empty() && !rowTops.empty();
    bool heightsChanged = false;
    // This ends because a row with a fitting layout reports no further change, so each repeated
    // pass needs at least one newly laid out row.
    while (showing)
    {
        bool changed = false;
        // layOutRow stands before the || so that it runs for each row in the span, even after one
        // has changed.
        for (size_t i = rowAtOrBelow(span.getStart()); i < records.size() && rowTops[i] < span.getEnd(); ++i)
            changed = layOutRow(i) || changed;
        if (!changed)
            break;
        // A row that grew pushes the next ones down: those now in the span are laid out next.
        heightsChanged = true;
        updateRowTops();
    }

    size_t first = 0, end = 0;
    if (showing)
    {
        first = rowAtOrBelow(span.getStart());
        end = first;
        while (end < records.size() && rowTops[end] < span.getEnd())
            ++end;
    }

    // A row keeps its component while it stays in view; a pressed row keeps it until released.
    std::vector<std::shared_ptr<TKQPresetElement>> previous;
    previous.swap(shownRows);
    std::vector<std::shared_ptr<TKQPresetElement>> free;
    std::vector<std::shared_ptr<TKQPresetElement>> byPosition(end - first);
    for (auto& row : previous)
    {
        const size_t position = row->getListIndex() - firstIndex;
        if (position >= first && position < end)
            byPosition[position - first] = row;
        else if (row->isMouseButtonDown() && position < records.size())
            shownRows.push_back(row);
        else
            free.push_back(row);
    }
    // Gaps are filled from rows that just left the span, then from hidden spares, and a new
    // component is made only when both are used up.
    for (size_t i = first; i < end; ++i)
    {
        auto& row = byPosition[i - first];
        if (row == nullptr && !free.empty())
        {
            row = free.back();
            free.pop_back();
        }
        else if (row == nullptr && !spareRows.empty())
        {
            row = spareRows.back();
            spareRows.pop_back();
        }
        else if (row == nullptr)
        {
            // The mouse signal is connected once, at creation. A component later shows other
            // presets, so the handler relies on the list index passed with the event.
            row = std::make_shared<TKQPresetElement>(controller, records[i], firstIndex + static_cast<uint32_t>(i));
            row->presetMouseEvent.connect(&TKQHeaderElement::handlePresetMouse, this);
            ownedChildren.push_back(row);
            // Below the toggle button and the drop marker, which draws over the rows.
            addChildComponent(*row, 0);
        }
        // The lookup cannot fail: the last pass of the loop above left a layout for each row in
        // the span.
        row->show(records[i], firstIndex + static_cast<uint32_t>(i), layouts.at(static_cast<uint32_t>(i)), rowTops[i]);
        shownRows.push_back(row);
    }
    for (auto& row : free)
        hideRow(row);
    // Pressed rows kept from outside the span were added first, so the order has to be restored.
    std::sort(shownRows.begin(), shownRows.end(),
              [](const auto& a, const auto& b) { return a->getListIndex() < b->getListIndex(); });
    return heightsChanged;
}

// Lays out rows ahead of scrolling, at most budget of them, and counts budget down so that a
// caller can share it between calls. The result is how far the content at y moved: a row wholly
// above y that was estimated at 18 and measures 30 adds 12. rowTops keeps the old positions until
// the end, so that y and all the comparisons refer to the same arrangement.
int TKQHeaderElement::layOutRowsNear(int& budget, int y, juce::Range<int> near)
{
    if (!isOpen() || rowTops.empty() || rowWidth <= 0 || records.empty() || near.isEmpty())
        return 0;
    const size_t first = rowAtOrBelow(near.getStart());
    size_t end = first;
    while (end < records.size() && rowTops[end] < near.getEnd())
        ++end;
    // If y lies outside the range, the work starts at its nearer end and runs in one direction.
    const size_t middle = std::clamp(rowAtOrBelow(y), first, end);

    int shift = 0;
    bool changed = false;
    const auto layOut = [&](size_t i) {
        if (hasLayout(i))
            return;
        const int before = rowTops[i + 1] - rowTops[i];
        if (layOutRow(i))
        {
            changed = true;
            if (rowTops[i + 1] <= y)
                shift += rowHeights[i] - before;
        }
        --budget;
    };
    // Below y first, as a list is mostly scrolled down; then upwards from y.
    for (size_t i = middle; budget > 0 && i < end; ++i)
        layOut(i);
    for (size_t i = middle; budget > 0 && i > first; --i)
        layOut(i - 1);
    if (changed)
        updateRowTops();
    return shift;
}

// A closed or unmeasured section answers true, as it has no rows waiting for a layout.
bool TKQHeaderElement::rowsLaidOutIn(juce::Range<int> span) const
{
    if (!isOpen() || rowTops.empty() || rowWidth <= 0 || span.isEmpty())
        return true;
    for (size_t i = rowAtOrBelow(span.getStart()); i < records.size() && rowTops[i] < span.getEnd(); ++i)
        if (!hasLayout(i))
            return false;
    return true;
}

// Drops layouts but leaves rowHeights alone, so no row moves. Layouts of shown rows are kept
// wherever they are, and a closed section keeps no others.
void TKQHeaderElement::releaseRowsOutside(juce::Range<int> keep)
{
    const bool open = isOpen() && !rowTops.empty();
    for (auto it = layouts.begin(); it != layouts.end();)
    {
        const size_t position = it->first;
        const bool near = open && position < records.size() && rowTops[position + 1] > keep.getStart()
                          && rowTops[position] < keep.getEnd();
        if (near || findShownRow(static_cast<unsigned int>(position)) != nullptr)
            ++it;
        else
            it = layouts.erase(it);
    }
}

juce::Rectangle<int> TKQHeaderElement::getRowBounds(unsigned int position) const
{
    if (position >= records.size() || rowTops.empty())
        return { 0, headerHeight + 1, rowWidth, 0 };
    return { 0, rowTops[position], rowWidth, rowTops[position + 1] - rowTops[position] };
}

TKQPresetElement* TKQHeaderElement::findShownRow(unsigned int position) const
{
    for (const auto& row : shownRows)
        if (row->getListIndex() == firstIndex + position)
            return row.get();
    return nullptr;
}

// Copies layouts from an earlier list so that unchanged presets need not be shaped again. The uuid
// alone is not enough: an edited name or note could wrap differently, so both must match. Width
// and colour are not checked here; rowsHeight discards the copies that do not fit.
void TKQHeaderElement::adoptLayouts(const EarlierRows& earlier)
{
    bool adopted = false;
    for (size_t i = 0; i < records.size(); ++i)
        if (const auto found = earlier.find(records[i].uuid); found != earlier.end() && layouts.count(static_cast<uint32_t>(i)) == 0
            && found->second.first->name == records[i].name && found->second.first->note == records[i].note)
        {
            layouts[static_cast<uint32_t>(i)] = *found->second.second;
            adopted = true;
        }
    // The row heights are measured again at the next sizing.
    if (adopted)
        rowTops.clear();
}

// Rows shown earlier follow the current tops, which may have moved since. The drop marker covers
// the area below the header, so its coordinates start headerHeight lower than the section's.
void TKQHeaderElement::resized()
{
    if (!rowTops.empty())
        for (auto& row : shownRows)
            row->setTopLeftPosition(0, rowTops[row->getListIndex() - firstIndex]);
    dropMarker->setBounds(0, headerHeight, getWidth(), std::max(getHeight() - headerHeight, 0));
}

// In both places the animation call stands before the ||, so each row and the toggle button
// advance even when a repaint is already due. force lifts the visibility test but is not passed on
// to the rows.
bool TKQHeaderElement::updateAnimations(bool force)
{
    bool needsRepaint = false;
    if (juce::isShownOnDesktop(*this) || force)
        for (auto& row : shownRows)
            needsRepaint = row->updateAnimations(false) || needsRepaint;
    return toggleButton.updateAnimations(force) || needsRepaint;
}

// Without row tops the list of spans is empty, and find answers with an invalid slot.
QVNChecked<unsigned int> TKQHeaderElement::currentDropSlot() const
{
    std::vector<TKQDropSlot::RowSpan> spans;
    if (!rowTops.empty())
    {
        spans.reserve(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            spans.push_back({ rowTops[i], rowTops[i + 1] - rowTops[i] });
    }
    return TKQDropSlot::find(spans, dropMarker->dragIndex, dropMarker->dragOffset.y);
}

// The line appears only where a release would move the row: for row 2, slots 2 and 3 hide it. A
// slot before a row uses that row's top, converted to the marker's coordinates; the slot after the
// last row uses the marker's bottom edge.
void TKQHeaderElement::updateMarker()
{
    DraggableElement& marker = *dropMarker;
    const QVNChecked<unsigned int> slot = currentDropSlot();
    if (slot.isValid() && TKQDropSlot::movesRow(slot.value(), marker.dragIndex))
    {
        const unsigned int t = slot.value();
        marker.painter->markerY.store(t < records.size() ? rowTops[t] - marker.getY() : marker.getHeight());
        marker.painter->markerVisible.store(true);
    }
    else
        marker.painter->markerVisible.store(false);
    marker.scaffold->markPaintDirty();
}

void TKQHeaderElement::handlePresetMouse(unsigned int listIndex, const juce::MouseEvent& event, bool isUp)
{
    TKQPresetLookups::guardedEvent([&] {
        if (isUp)
        {
            if (!isFactory && dropMarker->dragging)
            {
                // The slot counts places with the dragged row still in the list, whereas
                // movePreset gets the position after its removal: row 0 dropped in slot 2 goes to
                // position 1, and row 3 dropped in slot 1 also goes to position 1.
                const QVNChecked<unsigned int> slot = currentDropSlot();
                const unsigned int dragged = dropMarker->dragIndex;
                if (slot.isValid() && TKQDropSlot::movesRow(slot.value(), dragged))
                {
                    // The move rewrites the user file and reloads: the view rebuilds the list later, after
                    // this handler, which still uses its own rows until it returns.
                    controller->movePreset(firstIndex + dragged, TKQDropSlot::newPosition(slot.value(), dragged));
                }
            }
            dropMarker->endDrag();
            return;
        }

        // The subtraction is unsigned and wraps for an index below firstIndex, so that case is
        // tested before position is used.
        const unsigned int position = listIndex - firstIndex;
        if (listIndex < firstIndex || position >= records.size())
            return;
        if (TKQKeys::isPopupMenuClick(event.mods))
        {
            menuRequested.emit(listIndex);
            return;
        }
        // The row's own preset: presets may share a uuid or have none.
        controller->loadPreset(TKQPresetLookups::indexOfAddressed(*controller, listIndex, records[position].uuid),
                               TKQPresetController::undoableLoad, true);
        // Factory presets load like the others, but their order is fixed, so no drag starts.
        if (isFactory || !event.mouseWasDraggedSinceMouseDown())
            return;
        // The first drag event fixes which row is moving; later ones only update the distance,
        // measured from where the button went down.
        if (!dropMarker->dragging)
            dropMarker->startDrag(position);
        dropMarker->dragOffset = { 0, juce::roundToInt(event.position.y - event.mouseDownPosition.y) };
        updateMarker();
    });
}
