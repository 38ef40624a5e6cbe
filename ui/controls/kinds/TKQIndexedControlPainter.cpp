// The face of an indexed control, drawn on the render thread.

#include "ui/controls/kinds/TKQIndexedControl.h"

#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"
#include "ui/render/TKQPopupMenuItems.h"
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkRRect.h"
#include "ui/text/TKQShapedText.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.14159265f;
constexpr const char* arrowGlyphTexts[2] = { "\uE80C", "\uE80D" }; // decrement, increment

// Replaces the colour's own alpha with a fraction from 0 to 1. Values outside that range are
// clamped first, so they can't spill into the colour bits; 0.25 gives 63.75, rounded to 64.
uint32_t withAlpha(uint32_t rgb, float alpha)
{
    const auto a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    return (rgb & 0x00ffffffu) | (a << 24);
}

// Takes the alpha as a byte. Nothing is clamped here, so the caller must stay within 0 to 255.
uint32_t withAlpha8(uint32_t rgb, uint32_t alpha) { return (rgb & 0x00ffffffu) | (alpha << 24); }

// The outlines of a shaped line's glyphs, each at its position in the line.
SkPath glyphOutlines(const std::string& text, const TKQTextStyle& style)
{
    TKQShapedText shaped;
    shaped.shape(text, style, { 0, 0 });
    SkPath outlines;
    // A line that shaped to nothing yields an empty path, and a glyph without an outline is left
    // out below.
    if (!shaped.blob)
        return outlines;
    for (const SkTextBlob::Run& run : shaped.blob->runs())
        for (size_t i = 0; i < run.glyphs.size(); ++i)
        {
            SkPath glyph;
            if (run.font.getPath(run.glyphs[i], &glyph))
                outlines.addPath(glyph, run.positions[i].fX, run.positions[i].fY);
        }
    return outlines;
}

void fillRRect(SkCanvas* canvas, const SkRRect& shape, uint32_t colour)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(colour);
    canvas->drawRRect(shape, paint);
}

void strokeRRect(SkCanvas* canvas, const SkRRect& shape, uint32_t colour)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    // The stroke is centred on the shape's edge, so half of its width lies outside the shape.
    paint.setStrokeWidth(1.0f);
    paint.setColor(colour);
    canvas->drawRRect(shape, paint);
}
} // namespace

// The definition is dereferenced at once and must not be null. There is a face for each named
// choice and for each value up to the maximum, whichever is more: three names with a maximum of 4
// give five faces. The vector must keep this size, because shownFace, settled and painted point
// into it. grid is declared before faces, so its maximum is ready when they are sized.
TKQIndexedControl::ControlPainter::ControlPainter(const TKParamSpec* definitionToUse, float initialValue)
    : TKQControl::Painter(TKQControl::animationCount, definitionToUse, initialValue),
      valueArea(definitionToUse->valueArea),
      grid(TKQStepGrid::forParameter(static_cast<unsigned int>(definitionToUse->index), true)),
      drawing(TKDrawingJSON::getShared()),
      faces(std::max(definitionToUse->choices.size(), static_cast<size_t>(std::lround(grid.maximum())) + 1))
{
    const TKQTextStyle style(TKQFontKind::symbols, 0xff000000, TKQTextAlign::centre, 0xff111111, 0, 18.0f);
    for (size_t i = 0; i < arrowGlyphs.size(); ++i)
        arrowGlyphs[i] = glyphOutlines(arrowGlyphTexts[i], style);
}

// Works out the frame's state into settled, from which valueChangeArea, valueContent and
// paintControl read, so it has to run before them in a frame.
void TKQIndexedControl::ControlPainter::settleControl(const Data& data)
{
    const uint32_t rgb = themeColourARGB(definition->themeColours, data.theme);
    // The value arrives as a fraction of the maximum: with a maximum of 4, 0.5 becomes 2 before
    // snapping.
    settled.index = static_cast<int32_t>(grid.snapParameterValueForMode(TKStepMode::fine, data.value * grid.maximum()));
    // Taking and clearing the flag in one step keeps a request that arrives while the face is
    // being built for the next frame. Without a request the earlier face stays, even though the
    // index above is worked out anew each time.
    if (repaintFlag.exchange(false))
        shownFace = &choiceFace(settled.index, data.language, data.theme, rgb);
    settled.face = shownFace;
    settled.facesGeneration = facesGeneration;

    // Other kinds leave both levels at 0, so arrows never count as a change for them.
    if (definition->controlKind == TKControlKind::indexed || definition->controlKind == TKControlKind::indexedList)
    {
        // Read once, so that both arrows ease towards the same hover state even if the control
        // changes it meanwhile.
        const int32_t hover = arrowHover.load();
        for (int32_t id = 1; id <= 2; ++id)
        {
            float& level = arrowLevels[id];
            level = animations[kindAnimation].smooth(level, hover == id ? 1.0f : 0.0f);
            settled.arrowLevels[static_cast<size_t>(id - 1)] = level;
        }
    }

    const TKQAnimatedValue& flash = animations[typedChoiceAnimation];
    const bool flashing = flash.isRunning();
    // The flash rises and falls as half a sine wave: 0.71 at a quarter of the way, 1 at the
    // middle, about 0 at the end. At rest the pair is exactly 1 and 0, which the comparisons in
    // valueChangeArea depend on.
    settled.flashProgress = flashing ? flash.getProgress() : 1.0f;
    settled.flash = flashing ? std::sin(pi * settled.flashProgress) : 0.0f;
}

// Gives no area when more than the choice may have changed or an extent is unknown, and an empty
// one when the frame equals the last one shown.
std::optional<SkRect> TKQIndexedControl::ControlPainter::valueChangeArea()
{
    // The last shown flash counts too: the first frame at rest still has to clear the enlarged
    // shape and drawing that it left behind.
    if (!paintedOnce || settled.arrowLevels != painted.arrowLevels || settled.flash != 0.0f || painted.flash != 0.0f
        || settled.flashProgress != painted.flashProgress)
        return std::nullopt;
    if (settled == painted)
        return SkRect::MakeEmpty();
    const std::optional<SkRect> before = faceExtent(painted.face), after = faceExtent(settled.face);
    if (!before || !after)
        return std::nullopt;
    // The value box with its outline's blur and anti-aliasing.
    valueRegion.join(SkRect::MakeXYWH(valueArea.x, valueArea.y, valueArea.width, valueArea.height).makeOutset(4, 4));
    // Joining both faces covers the pixels to be cleared as well as those to be drawn. The region
    // only grows until choiceFace empties it.
    valueRegion.join(*before);
    valueRegion.join(*after);
    return valueRegion;
}

// Packs the generation into the upper 32 bits, the face into the next 16 and the index into the
// lowest 16: generation 3 with face 2 and index 2 gives 0x0000000300020002. As building any face
// raises the generation, a choice seen before gets a new key after another one is built; keys
// repeat once the visited faces all exist.
std::optional<uint64_t> TKQIndexedControl::ControlPainter::valueContent() const
{
    // Which face: its place among the choices, 0xfffe beyond them, 0xffff none.
    uint64_t face = 0xffff;
    if (settled.face == &faceOutOfRange)
        face = 0xfffe;
    else if (settled.face != nullptr)
        face = static_cast<uint64_t>(settled.face - faces.data());
    // A place in the vector this high would be mistaken for one of the two markers.
    if (face >= 0xfffe && settled.face != nullptr && settled.face != &faceOutOfRange)
        return std::nullopt;
    // An index wider than 16 bits would run into the face's bits, and a negative one would set all
    // the bits above it.
    if (settled.index < 0 || settled.index > 0xffff)
        return std::nullopt;
    return (static_cast<uint64_t>(settled.facesGeneration) << 32) | (face << 16) | static_cast<uint64_t>(settled.index);
}

// Makes the settled state the one that the next valueChangeArea compares with. Until the first
// call there is nothing to compare, and no partial area is given.
void TKQIndexedControl::ControlPainter::controlShown()
{
    painted = settled;
    paintedOnce = true;
}

std::optional<SkRect> TKQIndexedControl::ControlPainter::faceExtent(const ChoiceFace* face) const
{
    if (face == nullptr)
        return SkRect::MakeEmpty();
    const TKDrawingLayer& layer = face->layer;
    // Without a drawing the face shows text, whose reach isn't worked out here; only a face with
    // no laid out text is known to cover nothing.
    if (layer.elements.empty())
        return face->fallbackText.laidOut() == nullptr ? std::optional<SkRect>(SkRect::MakeEmpty()) : std::nullopt;
    SkRect extent = SkRect::MakeEmpty();
    for (const TKDrawingElement& element : layer.elements)
    {
        SkRect r = element.path.getBounds();
        r.join(SkRect::MakeXYWH(element.bounds[0], element.bounds[1], element.bounds[2], element.bounds[3]));
        // Strokes reach twice their width out at a miter join (limit 4).
        if (element.stroke.isValid())
            r.outset(2.0f * element.stroke.value().width, 2.0f * element.stroke.value().width);
        if (element.maskFilter)
        {
            // Such a blur keeps its size in device pixels whatever the canvas scale, so its reach
            // can't be given in the drawing's units.
            if (!element.maskFilter->respectsCTM())
                return std::nullopt;
            // A Gaussian blur has practically faded out at three sigma.
            r.outset(3.0f * element.maskFilter->sigma(), 3.0f * element.maskFilter->sigma());
        }
        if (element.shadow.isValid())
            r.join(SkRect::MakeXYWH(float(element.shadowClip[0]), float(element.shadowClip[1]),
                                    float(element.shadowClip[2]), float(element.shadowClip[3])));
        // One unit more on each side for anti-aliased edges.
        extent.join(r.makeOutset(1, 1));
    }
    const SkRect bounds = drawingLayerBounds(layer);
    // The same centring as in paintValue at scale 1; the two must stay in step, or the area would
    // miss the drawing. A drawing 40 wide in a box 100 wide at x 10 moves by 40.
    return extent.makeOffset((valueArea.width - bounds.width()) / 2.0f + valueArea.x,
                             (valueArea.height - bounds.height()) / 2.0f + valueArea.y);
}

// Draws back to front: arrows, shape, then the choice on top. Index, arrow levels and flash come
// from settled, so that the pixels match what controlShown records.
void TKQIndexedControl::ControlPainter::paintControl(SkCanvas* canvas, const Data& data)
{
    const uint32_t rgb = themeColourARGB(definition->themeColours, data.theme);
    if (definition->controlKind == TKControlKind::indexed || definition->controlKind == TKControlKind::indexedList)
        paintArrows(canvas, rgb);
    paintValueShape(canvas, rgb, settled.index, settled.flash, settled.flashProgress);
    paintValue(canvas, data, settled.flash);
}

TKQIndexedControl::ControlPainter::ChoiceFace&
TKQIndexedControl::ControlPainter::choiceFace(int32_t index, int32_t language, int32_t theme, uint32_t rgb)
{
    // The translations are merged before the document is taken, as building a drawing does.
    if (language != 0)
        mergeTranslationsOnce(*drawing);
    std::shared_ptr<const nlohmann::json> document = drawing->document();
    // Comparing pointers is enough to notice a new document: facesDocument keeps the old one
    // alive, so its address can't be reused by another.
    if (language != facesLanguage || theme != facesTheme || document != facesDocument)
    {
        // Only the marks are cleared; each face is rebuilt when it is next asked for.
        // faceOutOfRange needs no clearing, since it is never taken from the cache.
        for (ChoiceFace& face : faces)
            face.built = false;
        // The region was gathered from the extents of the old faces.
        valueRegion = SkRect::MakeEmpty();
        facesLanguage = language;
        facesTheme = theme;
        facesDocument = std::move(document);
    }

    const bool inRange = index >= 0 && static_cast<size_t>(index) < faces.size();
    ChoiceFace& face = inRange ? faces[static_cast<size_t>(index)] : faceOutOfRange;
    // All values beyond the choices share one face, which may have been built for a different
    // index, so it is built again on every request.
    if (face.built && inRange)
        return face;
    face.built = true;
    ++facesGeneration;
    face.layer = getValueDrawing(*drawing, static_cast<uint32_t>(definition->index), index, language, theme);
    if (face.layer.elements.empty())
    {
        const auto& names = definition->choices;
        // There can be fewer names than faces; a value without a name gets an empty text.
        const char* name = index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)] : "";
        // Drops the text of an earlier build, which may be in another language or colour.
        face.fallbackText.reset(true);
        face.fallbackText.addText(name, TKQTextStyle(TKQFontKind::textRegular, rgb, TKQTextAlign::centre, 0xff111111, 0, 14.0f));
        face.fallbackText.layout(valueArea.width);
    }
    return face;
}

void TKQIndexedControl::ControlPainter::paintArrows(SkCanvas* canvas, uint32_t rgb)
{
    const float x = valueArea.x, y = valueArea.y, w = valueArea.width, h = valueArea.height;
    const bool wide = definition->controlKind == TKControlKind::indexedList;
    // Left and right edges of a box 4 wide for each arrow, inside the value area for the list kind
    // and outside it otherwise. For an area 100 wide at x 10 the centres are 16 and 104 inside, or
    // 2 and 118 outside.
    const float boxes[2][2] = { { wide ? x + 4 : x - 10, wide ? x + 8 : x - 6 },
                                { wide ? x + w - 8 : x + w + 6, wide ? x + w - 4 : x + w + 10 } };
    for (int32_t id = 1; id <= 2; ++id)
    {
        const float level = settled.arrowLevels[static_cast<size_t>(id - 1)];
        const SkPath& glyph = arrowGlyphs[static_cast<size_t>(id - 1)];
        const SkRect bounds = glyph.getBounds();
        const float boxCentreX = (boxes[id - 1][0] + boxes[id - 1][1]) * 0.5f;
        const float boxCentreY = y + h * 0.5f;
        // Full hover enlarges the glyph by half and takes its alpha from a quarter to opaque.
        const float scale = 1.0f + 0.5f * level;

        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(withAlpha(rgb, 0.25f + 0.75f * level));
        canvas->save();
        // The calls apply to the glyph in reverse: its centre goes to the origin, is scaled there
        // and then moves to the box, so growing doesn't shift it.
        canvas->translate(boxCentreX, boxCentreY);
        canvas->scale(scale, scale);
        canvas->translate(-bounds.centerX(), -bounds.centerY());
        canvas->drawPath(glyph, paint);
        canvas->restore();
    }
}

void TKQIndexedControl::ControlPainter::paintValueShape(SkCanvas* canvas, uint32_t rgb, int32_t index, float v,
                                                        float progress)
{
    const bool momentary = definition->valueMode == TKValueMode::momentary;
    float level = index != 0 ? 1.0f : 0.0f;
    // A momentary control fades by the flash's progress: switching on reaches 0.5 at a quarter of
    // the way, switching off falls to 0.5 at three quarters. At rest progress is 1, which gives
    // the plain 1 or 0.
    if (momentary)
        level = index != 0 ? std::sqrt(progress) : std::sqrt(1.0f - progress);

    // At the peak of the flash the shape stands out 3 on every side, so a width of 100 becomes
    // 106. The corner radius doesn't grow with it.
    const SkRect area = SkRect::MakeXYWH(valueArea.x - 3.0f * v, valueArea.y - 3.0f * v,
                                         std::max(valueArea.width + 6.0f * v, 0.0f),
                                         std::max(valueArea.height + 6.0f * v, 0.0f));
    const SkRRect shape = SkRRect::MakeRectXY(area, definition->cornerRadius, definition->cornerRadius);
    const int32_t style = definition->textCode;
    const bool switchKind = definition->controlKind == TKControlKind::indexedSwitch;

    if (momentary && (style == TKTextCode::outlined || style == TKTextCode::valueLine))
    {
        strokeRRect(canvas, shape, withAlpha8(rgb, style == TKTextCode::outlined ? 0x80 : 0x40));
        fillRRect(canvas, shape, withAlpha(rgb, 0.3f * level));
        return;
    }
    switch (style)
    {
    case TKTextCode::outlined:
        if (!switchKind)
            strokeRRect(canvas, shape, withAlpha8(rgb, 0x80));
        else
        {
            fillRRect(canvas, shape, withAlpha(rgb, level));
            // An off switch has a fully transparent fill, so a faint outline keeps it visible.
            if (level == 0.0f)
                strokeRRect(canvas, shape, withAlpha8(rgb, 0x26));
        }
        break;
    case TKTextCode::filled:
        if (!switchKind)
            fillRRect(canvas, shape, rgb);
        else
        {
            // The outline fades as the fill comes in: half opaque at level 0, gone at level 1.
            strokeRRect(canvas, shape, withAlpha(rgb, (1.0f - level) / 2.0f));
            fillRRect(canvas, shape, withAlpha(rgb, level));
            fillRRect(canvas, shape, withAlpha(rgb, level));
        }
        break;
    case TKTextCode::raised:
    {
        fillRRect(canvas, shape, rgb);
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setStyle(SkPaint::kStroke_Style);
        paint.setStrokeWidth(1.0f);
        paint.setColor(0x2b000000);
        paint.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(0.5f), true));
        // Drawn after the fill, so that the soft dark edge lies over the colour.
        canvas->drawRRect(shape, paint);
        break;
    }
    case TKTextCode::filledWhenOn:
        if (switchKind && level != 0.0f)
            fillRRect(canvas, shape, withAlpha(rgb, level));
        break;
    case TKTextCode::shaded:
        if (switchKind)
        {
            uint32_t colour = rgb;
            if (level != 0.0f)
            {
                const auto darker = [&](int shift) {
                    // Scales one channel in place, rounding down: 0xff becomes 182. The alpha is
                    // lost this way and is set to opaque when the channels are put together.
                    return static_cast<uint32_t>(static_cast<float>((rgb >> shift) & 0xff) * 0.71428573f) << shift;
                };
                colour = 0xff000000u | darker(16) | darker(8) | darker(0);
            }
            fillRRect(canvas, shape, colour);
        }
        break;
    // Other styles have no shape, among them valueLine on a control that isn't momentary.
    default:
        break;
    }
}

void TKQIndexedControl::ControlPainter::paintValue(SkCanvas* canvas, const Data& data, float v)
{
    // No face exists until settleControl has handled the first repaint request.
    if (shownFace == nullptr)
        return;
    const float x = valueArea.x, y = valueArea.y, w = valueArea.width, h = valueArea.height;
    TKDrawingLayer& valueLayer = shownFace->layer;
    if (valueLayer.elements.empty())
    {
        if (shownFace->fallbackText.laidOut() != nullptr)
            shownFace->fallbackText.draw(canvas, TKQTextAlign::centre, 1, { x, y }, { x + w, y + h });
        return;
    }
    const float s = 1.0f + 0.15f * v;
    const SkRect bounds = drawingLayerBounds(valueLayer);
    const float bw = bounds.width(), bh = bounds.height();
    // Scales about the centre of the value area. With a drawing 40 wide in a box 100 wide at x 10,
    // the offset is 40 at rest and 40 * 1.15 - 60 * 0.15 = 37 at the peak; the drawing is then 46
    // wide and still centred on 60.
    const float tx = ((w - bw) / 2.0f + x) * s + (w / 2.0f + x) * (1.0f - s);
    const float ty = ((h - bh) / 2.0f + y) * s + (h / 2.0f + y) * (1.0f - s);
    canvas->save();
    canvas->translate(tx, ty);
    canvas->scale(s, s);
    // The layer is kept between frames, so its opacity is set before each draw; full dimming
    // leaves 0.75.
    valueLayer.opacity = 1.0f - 0.25f * data.dimLevel;
    valueLayer.draw(canvas);
    canvas->restore();
}
