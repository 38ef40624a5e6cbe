#include "ui/presets/TKQHeaderElement.h"

#include "ui/controls/keys.h"
#include "ui/presets/TKQDropSlot.h"
#include "ui/presets/TKQPresetLookups.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/sk/SkPaint.h"
#include "ui/render/sk/SkShader.h"

#include <algorithm>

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
    const bool dark = scaffold->lookAndFeel != nullptr && scaffold->lookAndFeel->themeMode.load() == 1;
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
    title.draw(canvas, { 0, 0 }, { 20, 0 }, { w + 20, 20 });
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

TKQHeaderElement::DraggableElement::DraggableElement(std::vector<std::shared_ptr<TKQPresetElement>> rowsToDrag)
    : rows(std::move(rowsToDrag)), painter(std::make_shared<Painter>())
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
    if (rows.size() < 2 || position >= rows.size())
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

TKQHeaderElement::TKQHeaderElement(std::shared_ptr<TKQPresetController> controllerToUse, uint32_t index, bool factory,
                                   uint32_t first, std::vector<std::shared_ptr<TKQPresetElement>> sectionRows)
    : controller(std::move(controllerToUse)),
      sectionIndex(index),
      isFactory(factory),
      firstIndex(first),
      toggleButton(0, 2),
      rows(std::move(sectionRows)),
      painter(std::make_shared<Painter>())
{
    painter->scaffold = scaffold.get();
    setPainter(painter);

    for (auto& row : rows)
    {
        row->presetMouseEvent.connect(&TKQHeaderElement::handlePresetMouse, this);
        ownedChildren.push_back(row);
        addAndMakeVisible(*row);
    }
    dropMarker = std::make_unique<DraggableElement>(rows);

    const bool known = sectionIndex < controller->sections.size();
    const uint32_t text = scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId);
    painter->title.shape(known ? controller->sections[sectionIndex].title.toStdString() : std::string(),
                         TKQTextStyle(0, text, 0, outline, 0, 14.0f), { 0, 0 });

    const TKQTextStyle glyphStyle(3, text, 1, outline, 0, 13.0f);
    toggleButton.setStateText(0, triangleRight, glyphStyle, false);
    toggleButton.setStateText(1, triangleDown, glyphStyle, false);
    toggleButton.setWantsKeyboardFocus(false);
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
    removeAllChildren();
}

void TKQHeaderElement::applyOpenState(bool open)
{
    for (auto& row : rows)
        row->setVisible(open);
    int height = headerHeight;
    if (open && !rows.empty())
        height = rows.back()->getBottom();
    setBounds(getX(), getY(), getWidth(), height);
    toggleButton.setState(open ? 1 : 0, false);
    painter->expanded.store(open);
    scaffold->markPaintDirty();
    layoutChanged.emit();
}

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

void TKQHeaderElement::mouseDown(const juce::MouseEvent&)
{
    TKQPresetLookups::guardedEvent([this] { toggleOpen(); });
    scaffold->markPaintDirty();
}

void TKQHeaderElement::resized()
{
    int y = headerHeight + 1;
    for (auto& row : rows)
    {
        row->setTopLeftPosition(0, y);
        y += row->getHeight();
    }
    dropMarker->setBounds(0, headerHeight, getWidth(), std::max(getHeight() - headerHeight, 0));
}

bool TKQHeaderElement::updateAnimations(bool force)
{
    bool needsRepaint = false;
    if (juce::isShownOnDesktop(*this) || force)
        for (auto& row : rows)
            needsRepaint = row->updateAnimations(false) || needsRepaint;
    return toggleButton.updateAnimations(force) || needsRepaint;
}

QVNChecked<unsigned int> TKQHeaderElement::currentDropSlot() const
{
    std::vector<TKQDropSlot::RowSpan> spans;
    spans.reserve(dropMarker->rows.size());
    for (const auto& row : dropMarker->rows)
        spans.push_back({ row->getY(), row->getHeight() });
    return TKQDropSlot::find(spans, dropMarker->dragIndex, dropMarker->dragOffset.y);
}

void TKQHeaderElement::updateMarker()
{
    DraggableElement& marker = *dropMarker;
    const QVNChecked<unsigned int> slot = currentDropSlot();
    if (slot.isValid() && TKQDropSlot::movesRow(slot.value(), marker.dragIndex))
    {
        const unsigned int t = slot.value();
        marker.painter->markerY.store(t < marker.rows.size() ? marker.rows[t]->getY() - marker.getY() : marker.getHeight());
        marker.painter->markerVisible.store(true);
    }
    else
        marker.painter->markerVisible.store(false);
    marker.scaffold->markPaintDirty();
}

void TKQHeaderElement::handlePresetMouse(std::string uuid, const juce::MouseEvent& event, bool isUp)
{
    TKQPresetLookups::guardedEvent([&] {
        if (isUp)
        {
            if (!isFactory && dropMarker->dragging)
            {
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

        if (TKQKeys::isPopupMenuClick(event.mods))
        {
            menuRequested.emit(uuid);
            return;
        }
        controller->loadPresetByUuid(uuid);
        if (isFactory || !event.mouseWasDraggedSinceMouseDown())
            return;
        if (!dropMarker->dragging)
            dropMarker->startDrag(TKQPresetLookups::indexOfUuid(*controller, uuid) - firstIndex);
        dropMarker->dragOffset = { 0, juce::roundToInt(event.position.y - event.mouseDownPosition.y) };
        updateMarker();
    });
}
