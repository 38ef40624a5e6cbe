// The face of a slider: a soft glow under the thumb, the thumb, and the value text on or beside it,
// all placed by the slider's placement transform. Render thread.

#include "ui/controls/kinds/TKQSlider.h"

#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControlColours.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkRRect.h"

#include <algorithm>

namespace
{

struct Glow
{
    uint32_t colour;
    float radius;
};

// Replaces the top byte and keeps the colour channels, so 0xff000000 with 0x26 becomes 0x26000000,
// black at about 15 percent.
uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00ffffffu) | (alpha << 24); }
} // namespace

// Keeps the pointer to the slider's geometry rather than a copy. It is read without atomics
// because it does not change after construction.
TKQSlider::ControlPainter::ControlPainter(const Geometry* geometryToUse, float initialValue)
    : TKQControl::Painter(TKQControl::animationCount, geometryToUse->definition, initialValue), geometry(geometryToUse)
{
}

void TKQSlider::ControlPainter::paintControl(SkCanvas* canvas, const Data& data)
{
    // Loaded once, so the whole frame uses one rectangle even if the message thread publishes
    // another meanwhile.
    const Rect r = thumb.load();
    const int32_t style = definition->textCode;
    const uint32_t own = themeColour(*definition, data.theme);
    const SkRect bounds = SkRect::MakeXYWH(r.x, r.y, r.w, r.h);
    const SkRRect shape = SkRRect::MakeRectXY(bounds, definition->cornerRadius, definition->cornerRadius);

    const int saveCount = canvas->save();
    // Everything below is drawn in the thumb's own space, so the glow, fill and text tilt or lean
    // together.
    canvas->concat(toSkMatrix(placementTransform(*geometry, true, r.x, r.w, r.h, componentHeight.load())));
    canvas->save();

    if (style != TKTextCode::valueLine)
    {
        // Black at low alpha is the default glow. The outlined code uses the control's own colour
        // with no blur radius, and the compact code a tighter glow that is stronger on dark
        // themes.
        Glow glow { withAlpha(0xff000000u, 0x26), 6.0f };
        if (style == TKTextCode::outlined)
            glow = { withAlpha(own, 0x1a), 0.0f };
        else if (style == TKTextCode::compact)
            glow = { withAlpha(0xff000000u, TKTheme::isDark(data.theme) ? 0xb2 : 0x47), 2.0f };
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(glow.colour);
        paint.setMaskFilter(
            SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(glow.radius), true));
        SkPath path;
        path.addRRect(shape);
        canvas->drawPath(path, paint);
    }
    canvas->restore();

    if (style == TKTextCode::outlined)
    {
        // The fill below is translucent, so the glow inside the shape is erased first; otherwise
        // it would show through.
        SkPaint clearing;
        clearing.setBlendMode(SkBlendMode::kClear);
        canvas->drawRRect(shape, clearing);

        SkPaint outline;
        outline.setAntiAlias(true);
        outline.setStyle(SkPaint::kStroke_Style);
        outline.setStrokeWidth(1.0f);
        outline.setColor(withAlpha(own, 0xbf));
        canvas->drawRRect(shape, outline);

        // Without a scaffold the colour is 0, which withAlpha turns into black at about 75
        // percent.
        const uint32_t fillColour =
            scaffold != nullptr ? scaffold->findColour(juce::TKQLookAndFeel::sliderFillColourId) : 0u;
        SkPaint fill;
        fill.setAntiAlias(true);
        fill.setColor(withAlpha(fillColour, 0xbf));
        canvas->drawRRect(shape, fill);
    }
    else if (style != TKTextCode::valueLine)
    {
        SkPaint fill;
        fill.setAntiAlias(true);
        fill.setColor(own);
        canvas->drawRRect(shape, fill);
    }

    if (data.text)
    {
        const TKQTextRunList& text = data.text->first;
        const float tw = textRunsUnion(text).width();
        if (style == TKTextCode::compact)
        {
            // While the thumb eases open, the text stays hidden until the thumb is at least as
            // wide as the text.
            if (valueTextShown.load() && r.w >= tw)
                drawTextRuns(text, canvas, bounds, 1.0f);
        }
        else if (style == TKTextCode::valueLine)
        {
            const TKRect& area = definition->valueArea;
            const float end = area.x + area.width;
            drawTextRuns(text, canvas, SkRect::MakeXYWH(r.x, r.y, std::max(0.0f, end), r.h), 1.0f);
            SkPaint line;
            line.setAntiAlias(true);
            line.setStyle(SkPaint::kStroke_Style);
            line.setStrokeWidth(3.0f);
            line.setColor(controlTextColour(*definition, data.theme, data.obscured));
            const float y = r.y + r.h / 2.0f - 0.5f;
            SkPath path;
            // The line stops 4 short of the space reserved for the text at the right. With r.x =
            // 0, end = 200 and tw = 30 it runs from 8.25 to 166.
            path.moveTo(r.x + 8.25f, y).lineTo(end + r.x - tw - 4.0f, y).close();
            canvas->drawPath(path, line);
        }
        else if (tw > r.w)
        {
            canvas->save();
            canvas->clipRRect(shape, true);
            // Shifts by half the excess: a text 60 wide in a thumb 40 wide moves 10 to the left,
            // and the clip cuts whatever passes the thumb's outline.
            canvas->translate((tw - r.w) * -0.5f, 0.0f);
            drawTextRuns(text, canvas, bounds, 1.0f);
            canvas->restore();
        }
        else
            drawTextRuns(text, canvas, bounds, 1.0f);
    }
    // Returns to the state before the placement transform, so later drawing on this canvas is
    // unaffected by it.
    canvas->restoreToCount(saveCount);
}
