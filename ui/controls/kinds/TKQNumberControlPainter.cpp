// The face of a number control: the value text over a level fill, with a level line and a circle
// that grows towards either end of the range. Render thread.

#include "ui/controls/kinds/TKQNumberControl.h"

#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControlColours.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkRRect.h"

#include <algorithm>
#include <cmath>

namespace
{

// Replaces the top byte and keeps the rest: 0xff336699 with alpha 0x26 becomes 0x26336699.
uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00ffffffu) | (alpha << 24); }
} // namespace

// The value area and direction are copied here, but painting still reads the text code and corner
// radius through the definition pointer, so that record has to outlive the painter.
TKQNumberControl::ControlPainter::ControlPainter(const TKParamSpec* definitionToUse, float initialValue)
    : TKQControl::Painter(TKQControl::animationCount, definitionToUse, initialValue),
      valueRect(definitionToUse->valueArea),
      vertical(!definitionToUse->dragHorizontal),
      shownValue(initialValue)
{
}

void TKQNumberControl::ControlPainter::paintControl(SkCanvas* canvas, const Data& data)
{
    float a = animations[TKQControl::valueAnimation].smooth(shownValue, data.value);
    a = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
    // Stored after the NaN and range checks, so the next frame eases from the value really drawn
    // and a NaN cannot carry over.
    shownValue = a;

    const uint32_t level = themeColour(*definition, data.theme);
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(withAlpha(level, 0x26));

    const float x = valueRect.x, y = valueRect.y, w = valueRect.width, h = valueRect.height;
    const SkRect box = SkRect::MakeXYWH(x, y, w, h);
    const TKQTextRunList* text = data.text ? &data.text->first : nullptr;
    const int32_t style = definition->textCode;

    // This style is drawn before any clip is set, so it can return without a restore. Its bar
    // fills from the left even for a vertical drag: in a box 40 high at y = 0 it covers 24 to 30,
    // below text at 4 to 16.
    if (style == TKTextCode::valueLine)
    {
        paint.setColor(withAlpha(level, 0xd9));
        canvas->drawRect(SkRect::MakeLTRB(x, y + h / 2.0f + 4.0f, x + a * w, y + h / 2.0f + 10.0f), paint);
        if (text)
            drawTextRuns(*text, canvas, SkRect::MakeXYWH(x, y + h / 2.0f - 16.0f, w, 12.0f), 1.0f);
        return;
    }

    // The count is kept so that either exit below can undo the rounded clip, whatever was saved
    // after it.
    const int saveCount = canvas->save();
    canvas->clipRRect(SkRRect::MakeRectXY(box, definition->cornerRadius, definition->cornerRadius), true);
    if (style == TKTextCode::textOnly)
    {
        if (text)
            drawTextRuns(*text, canvas, SkRect::MakeXYWH(x + 2.0f, y, w - 4.0f, h), 1.0f);
        canvas->restoreToCount(saveCount);
        return;
    }

    // Without text an empty rectangle in the middle stands in, so the padding below still cuts a
    // small gap in the marker.
    const SkRect b = text ? textRunsBounds(*text, box) : SkRect::MakeXYWH(x + w / 2.0f, y + h / 2.0f, 0.0f, 0.0f);
    const float radius = levelCircleRadius(a);
    SkPath marker;
    if (vertical)
    {
        const float top = y + h * (1.0f - a);
        // The fill is as tall as the box and overshoots its lower edge, where the rounded clip
        // trims it. With h = 40 and a = 0.75 it starts 10 below the top.
        canvas->drawRect(SkRect::MakeLTRB(x, top, x + w, top + h), paint);
        canvas->save();
        // Cuts the padded text bounds out of the clip, so the marker does not run through the
        // number.
        canvas->clipRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(b.fLeft - 4.0f, b.fTop - 3.0f, b.fRight + 4.0f,
                                                               b.fBottom + 3.0f),
                                              2.0f, 2.0f),
                          SkClipOp::kDifference, true);
        marker.addRect(SkRect::MakeLTRB(x, top - 0.5f, x + w, top + 0.5f));
        marker.addCircle(x + w / 2.0f, top, radius);
        paint.setColor(withAlpha(level, 0xb2));
    }
    else
    {
        const float right = x + a * w;
        canvas->drawRect(SkRect::MakeLTRB(x, y, right, y + h), paint);
        canvas->save();
        canvas->clipRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(b.fLeft - 4.0f, b.fTop - 2.0f, b.fRight + 4.0f,
                                                               b.fBottom + 2.0f),
                                              2.0f, 2.0f),
                          SkClipOp::kDifference, true);
        // Line and circle share one path, so the translucent paint is not laid on twice where they
        // overlap.
        marker.addRect(SkRect::MakeLTRB(right - 0.5f, y, right + 0.5f, y + h));
        marker.addCircle(right, y + h / 2.0f, radius);
        paint.setColor(withAlpha(level, 0xcc));
    }
    canvas->drawPath(marker, paint);
    // Lifts the text cutout before the text is drawn, but leaves the rounded clip in force.
    canvas->restore();
    if (text)
        drawTextRuns(*text, canvas, box, 1.0f);
    canvas->restoreToCount(saveCount);
}
