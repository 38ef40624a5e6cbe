/*
 * Draws a title strip in two layers: a blurred dark rectangle first, then an opaque band over it,
 * so just the blur's spill below the band stays visible. The painter takes its width and colours
 * from the component's scaffold at paint time, and draws nothing until the constructor has handed
 * it over.
 */
#include "ui/presets/TKQPresetToolbar.h"

#include "ui/render/TKQLookAndFeel.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPaint.h"
#include "ui/text/TKQShapedText.h"

void TKQPresetToolbar::Painter::paint(SkCanvas* canvas)
{
    if (scaffold == nullptr)
        return;
    const float w = static_cast<float>(scaffold->bounds.getWidth());

    SkPaint shadow;
    shadow.setColor(0xbf000000);
    shadow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(5), true));
    canvas->drawRect(SkRect::MakeLTRB(2, 2, w - 2, 22), shadow);

    SkPaint band;
    // Alpha is forced to 0xff so the shadow's dark core cannot show through a translucent theme
    // colour.
    band.setColor(scaffold->findColour(juce::TKQLookAndFeel::toolbarColourId) | 0xff000000u);
    canvas->drawRect(SkRect::MakeLTRB(0, 0, w, 24), band);

    const TKQTextStyle style(TKQFontKind::textBold, scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId), TKQTextAlign::centre, 0xff111111, 0, 15.0f);
    drawAlignedText(canvas, "Presets", style, 1, { 0, 0 }, { w, 24 });
}

TKQPresetToolbar::TKQPresetToolbar() : painter(std::make_shared<Painter>())
{
    painter->scaffold = scaffold.get();
    setPainter(painter);
    setInterceptsMouseClicks(false, false);
}
