/*
 * Looks up the typeface of a kind, moves it to the given variation axes unless
 * usesDefaultFontInstances() is true, and builds from it the font that the style carries.
 */
#include "ui/text/TKQTextStyle.h"
#include "ui/text/TKQFontKinds.h"

TKQTextStyle::TKQTextStyle() : TKQTextStyle(TKQFontKind::textRegular, 0xff111111, TKQTextAlign::centre, 0xff111111, 0, 24) {}

TKQTextStyle::TKQTextStyle(TKQFontKind kind, uint32_t textColour, TKQTextAlign align, uint32_t outline, int32_t outlineW,
                           float textSize, const std::vector<Coordinate>& axes)
    : fontKind(kind), size(textSize), colour(textColour), alignment(align), outlineColour(outline), outlineWidth(outlineW)
{
    sk_sp<SkTypeface> typeface = typefaceForKind(kind);
    if (typeface && !axes.empty() && !usesDefaultFontInstances())
        typeface = typeface->makeClone(SkFontArguments().setCollectionIndex(0).setVariationDesignPosition(
            { axes.data(), int(axes.size()) }));
    font = SkFont(std::move(typeface), size);
    font.setEdging(SkFont::Edging::kSubpixelAntiAlias);
    // Without hinting and with subpixel placement, glyphs keep their fractional positions instead
    // of snapping to whole pixels.
    font.setHinting(SkFontHinting::kNone);
    font.setSubpixel(true);
}
