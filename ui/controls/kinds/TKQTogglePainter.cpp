// The face of a toggle: the on/off switch (a disc over a ring and a bar), or the choice drawings of its
// positions with an outline around the current one. Render thread.

#include "ui/controls/kinds/TKQToggle.h"

#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQChoiceDrawing.h"
#include "ui/controls/parameter/TKQControlColours.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkRRect.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float ringInset = 4.25f;
constexpr float ringWidth = 0.75f;

// Replaces the alpha byte and keeps the rest: 0xff112233 with alpha 0x80 becomes 0x80112233.
uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00ffffffu) | (alpha << 24); }

TKQToggle::Rect inset(TKQToggle::Rect r, float by)
{
    // Takes the margin from both sides, so a width of 24 inset by 4.25 leaves 15.5; a width of 6
    // would go negative and is held at 0.
    return { r.x + by, r.y + by, std::max(r.w - 2.0f * by, 0.0f), std::max(r.h - 2.0f * by, 0.0f) };
}

// The switch's colour while off: the own hue at a fifth of its saturation, dark or light.
uint32_t mutedColour(uint32_t own, int32_t theme)
{
    const juce::Colour colour(own);
    // A saturation of 0.9 drops to 0.18. The brightness kept here is replaced below by a fixed one
    // for the theme, so only hue and saturation carry over from the control's colour.
    const juce::Colour desaturated(colour.getHue(), std::min(colour.getSaturation() * 0.2f, 1.0f),
                                   colour.getBrightness(), static_cast<uint8_t>(0xff));
    return juce::Colour(desaturated.getHue(), desaturated.getSaturation(), TKTheme::isDark(theme) ? 0.25f : 0.8f,
                        static_cast<uint8_t>(0xff))
        .getARGB();
}

SkRect itemBounds(const TKDrawingElement& element)
{
    // The element's stated bounds win when both their width and height are positive; otherwise the
    // path is measured.
    const auto& b = element.bounds;
    if (b[2] > 0.0f && b[3] > 0.0f)
        return SkRect::MakeXYWH(b[0], b[1], b[2], b[3]);
    return element.path.getBounds();
}
} // namespace

// Keeps the position list by pointer, so the list must outlive any painting and stay unchanged
// during it.
TKQToggle::ControlPainter::ControlPainter(const std::vector<Rect>* positionsToUse, const TKParamSpec* definitionToUse,
                                          bool drawsChoicesToUse, float initialValue)
    : TKQControl::Painter(TKQControl::animationCount, definitionToUse, initialValue),
      positions(positionsToUse),
      drawsChoices(drawsChoicesToUse)
{
}

void TKQToggle::ControlPainter::buildChoiceDrawings(int32_t language, int32_t theme, bool obscured)
{
    entries.clear();
    // Takes the opacity from the top byte of the text colour: 0x80 gives 128 / 255, about 0.5.
    const auto alpha = static_cast<float>(controlTextColour(*definition, theme, obscured) >> 24) / 255.0f;
    const auto index = static_cast<uint32_t>(definition->index);
    const std::shared_ptr<TKDrawingJSON> drawing = TKDrawingJSON::getShared();
    for (size_t i = 0; i < positions->size(); ++i)
    {
        TKDrawingLayer items = choiceDrawing(*drawing, index, static_cast<int32_t>(i), language, theme);
        // No drawing for the first position means none for the control: the entries stay empty and
        // paintChoices draws just the outline. A later empty drawing still gets an entry, which
        // keeps entry and position indexes in step.
        if (i == 0 && items.elements.empty())
            return;
        items.opacity = alpha; // drawn through a layer of that alpha when below 1
        entries.push_back({ std::move(items), alpha });
    }
}

void TKQToggle::ControlPainter::paintControl(SkCanvas* canvas, const Data& data)
{
    const uint32_t own = themeColour(*definition, data.theme);
    const Rect r = indicator.load();
    // The exchange stands first so that the flag is cleared even when there are no drawings to
    // rebuild. A change that arrives during the rebuild raises it again and is picked up by the
    // next paint.
    if (languageOrThemeChanged.exchange(false) && drawsChoices)
        buildChoiceDrawings(data.language, data.theme, data.obscured);

    // The text code picks the face, not drawsChoices: a control with neither a switch face nor
    // drawings still gets its outline.
    if (definition->textCode == TKTextCode::switchFace)
        paintSwitch(canvas, data, own, r);
    else
        paintChoices(canvas, own, r);
}

void TKQToggle::ControlPainter::paintSwitch(SkCanvas* canvas, const Data& data, uint32_t own, Rect r) const
{
    // The ring marks position 0 and the bar position 1, so both must exist.
    if (positions->size() < 2)
        return;
    const Rect ring = inset((*positions)[0], ringInset);
    const Rect on = inset((*positions)[1], ringInset);
    // Centres a bar one point wide: for a position at x = 20 and 24 wide, the inset width is 15.5
    // and the bar runs from 31.5 to 32.5. At a height of 24 it is 15 tall, with 4.5 points free
    // above and below.
    const float barLeft = (*positions)[1].x + ringInset + (on.w - 1.0f) / 2.0f;
    const float barTop = (*positions)[1].y + 4.5f;
    const SkRect bar = SkRect::MakeLTRB(barLeft, barTop, barLeft + 1.0f, barTop + on.h - 0.5f);

    SkPaint fill;
    fill.setAntiAlias(true);
    SkPaint stroke;
    stroke.setAntiAlias(true);
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(ringWidth);

    // Scales the normalised value back to parameter units; only a result that rounds to 1 counts
    // as on. The colours follow this value, while the disc's place follows the indicator.
    const bool isOn = std::lround(data.value * definition->maxValue) == 1;
    const uint32_t discColour = isOn ? own : mutedColour(own, data.theme);
    fill.setColor(discColour);
    canvas->drawCircle(r.x + r.w / 2.0f, r.y + r.h / 2.0f, r.w / 2.0f, fill);
    if (isOn)
    {
        stroke.setColor(withAlpha(own, 0x80));
        canvas->drawCircle(ring.x + ring.w / 2.0f, ring.y + ring.h / 2.0f, ring.w / 2.0f, stroke);
        fill.setColor(withAlpha(0xffffffffu, 0xd9));
        canvas->drawRect(bar, fill);
        return;
    }
    // The fill still holds the muted colour, so the bar matches the disc while the switch is off.
    canvas->drawRect(bar, fill);
    // Erases the ring's outline from what is already on the canvas, so it shows as a gap in the
    // disc; the disc has to be drawn first.
    stroke.setBlendMode(SkBlendMode::kClear);
    canvas->drawCircle(ring.x + ring.w / 2.0f, ring.y + ring.h / 2.0f, ring.w / 2.0f, stroke);
}

void TKQToggle::ControlPainter::paintChoices(SkCanvas* canvas, uint32_t own, Rect r) const
{
    for (size_t i = 0; i < entries.size() && i < positions->size(); ++i)
    {
        const Entry& entry = entries[i];
        bool any = false;
        SkRect bounds = SkRect::MakeEmpty();
        for (const TKDrawingElement& element : entry.items.elements)
        {
            const SkRect b = itemBounds(element);
            if (b.isEmpty())
                continue;
            // The first non-empty box replaces the empty starting one; joining them would stretch
            // the bounds to the origin.
            bounds = any ? SkRect::MakeLTRB(std::min(bounds.fLeft, b.fLeft), std::min(bounds.fTop, b.fTop),
                                            std::max(bounds.fRight, b.fRight), std::max(bounds.fBottom, b.fBottom))
                         : b;
            any = true;
        }
        const Rect& p = (*positions)[i];
        const float rx = std::round(p.x), ry = std::round(p.y), rw = std::round(p.w), rh = std::round(p.h);
        canvas->save();
        // Centres by size within the rounded position: a drawing 10 wide in a position 40 wide is
        // moved 15 points in from the left edge. The save and restore keep one position's shift
        // from adding to the next.
        canvas->translate((rw - bounds.width()) / 2.0f + rx, (rh - bounds.height()) / 2.0f + ry);
        entry.items.draw(canvas);
        canvas->restore();
    }

    SkPaint outline;
    outline.setAntiAlias(true);
    outline.setStyle(SkPaint::kStroke_Style);
    outline.setStrokeWidth(2.0f);
    outline.setColor(withAlpha(own, 0xbf));
    SkRect box = SkRect::MakeXYWH(r.x, r.y, r.w, r.h);
    // Grows the box by one point on every side, as onAnimationFrame does for the focus ring, so
    // that the two keep the same distance.
    if (definition->controlKind == TKControlKind::steppingToggle)
        box = SkRect::MakeXYWH(r.x - 1.0f, r.y - 1.0f, std::max(r.w + 2.0f, 0.0f), std::max(r.h + 2.0f, 0.0f));
    canvas->drawRRect(SkRRect::MakeRectXY(box, definition->cornerRadius, definition->cornerRadius), outline);
}
