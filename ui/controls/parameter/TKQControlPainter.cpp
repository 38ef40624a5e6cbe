/*
 * Works in a fixed order each frame: settle, draw or skip, then note what was shown. Settling
 * takes the newest published record and fixes the hover and pulse levels. Either takeChangedArea
 * or the paint call does it, and the settled flag stops the second from repeating it. Drawing goes
 * from the brackets through the hatch and artwork to the kind's face. The noted frame and levels
 * are what the next takeChangedArea compares against, and the animations advance only after that.
 */
#include "ui/controls/parameter/TKQControlPainter.h"

#include "product/ProductInterfaceTables.h"
#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControlColours.h"
#include "product/TKQLanguage.h"
#include "ui/controls/parameter/TKQLockHatch.h"
#include "ui/sk/SkPaint.h"

#include <cmath>
#include <utility>
#include <set>
#include <string>

namespace
{
constexpr float hoverMarkerAlpha = 0.65f;
constexpr float dimmedOpacity = 0.6f; // taken off at full dimming
constexpr float hoverDurationMs = 500.0f;

// The top byte of argb is ignored; alpha takes its place.
SkColor4f colourWithAlpha(uint32_t argb, float alpha)
{
    return { static_cast<float>((argb >> 16) & 0xff) / 255.0f, static_cast<float>((argb >> 8) & 0xff) / 255.0f,
             static_cast<float>(argb & 0xff) / 255.0f, alpha };
}

// A partner index of -1 means no partner. Range parts skip both the opacity layer and the artwork
// in drawFrame.
bool isRangePart(const TKParamSpec& definition)
{
    return definition.lowerPartner != -1 || definition.upperPartner != -1;
}

// A sketch control shows the hatch only when its interface element lists this parameter first.
bool hatchApplies(const TKParamSpec& definition)
{
    if (definition.controlKind != TKControlKind::sketch)
        return true;
    const auto element = uiElements.find(definition.uiElementId);
    return element != uiElements.end() && !element->second.parameters.empty()
           && element->second.parameters.front() == definition.index;
}

// The member of a JSON object, or null.
const nlohmann::json& memberOf(const nlohmann::json& object, const std::string& key)
{
    // Static, because the caller gets a reference that must outlive the call. Null is not an
    // object either, so nested lookups fall through to null when an outer key is absent.
    static const nlohmann::json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

// Each corner is its own contour, with arms 5 long horizontally and 6 vertically. For an area at
// (10, 20) the first runs (15, 20), (10, 20), (10, 26).
SkPath bracketsAround(const TKRect& area)
{
    const float left = area.x, top = area.y, right = area.x + area.width, bottom = area.y + area.height;
    SkPath brackets;
    brackets.moveTo(left + 5, top).lineTo(left, top).lineTo(left, top + 6);
    brackets.moveTo(left, bottom - 6).lineTo(left, bottom).lineTo(left + 5, bottom);
    brackets.moveTo(right, bottom - 6).lineTo(right, bottom).lineTo(right - 5, bottom);
    brackets.moveTo(right - 5, top).lineTo(right, top).lineTo(right, top + 6);
    return brackets;
}

// Returns an empty path when no hatch applies, so drawing it leaves no mark. Alternative bounds
// replace only the size; the value area stays the same.
SkPath hatchFor(const TKParamSpec& definition)
{
    if (!hatchApplies(definition))
        return {};
    const TKRect& outer = definition.altBounds.isSet ? definition.altBounds.rect : definition.bounds;
    return buildLockHatch(outer.width, outer.height, definition.valueArea);
}
} // namespace

// The definition is dereferenced here and kept as a pointer, so it must not be null and must
// outlive the painter.
TKQControl::Painter::Painter(uint32_t animationCount, const TKParamSpec* definitionToUse, float initialValue)
    : definition(definitionToUse), hoverBrackets(bracketsAround(definitionToUse->markerArea)),
      drawing(TKDrawingJSON::getShared())
{
    animations = std::vector<TKQAnimatedValue>(animationCount);
    mover.data.value = initialValue;
    mover.publish();
    // With fewer than six animations the slots keep their default settings; settleFrame checks the
    // size again before it uses one.
    if (animationCount >= 6)
    {
        animations[hoverAnimation].setDuration(hoverDurationMs);
        animations[dimAnimation].setAnimate(false);
        animations[obscureAnimation].setAnimate(false);
        for (TKQAnimatedValue& animation : animations)
            animation.start(); // comes to rest at once: starts are still suppressed
    }
}

void TKQControl::Painter::paintHoverMarkers(SkCanvas* canvas, uint32_t accent)
{
    // Fully transparent brackets leave every pixel as it is.
    if (hoverLevel == 0.0f)
        return;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(1.0f);
    // Half-way through a hover the alpha is 0.5 * 0.65 = 0.325.
    paint.setColor4f(colourWithAlpha(accent, hoverLevel * hoverMarkerAlpha));
    canvas->drawPath(hoverBrackets, paint);
}

void TKQControl::Painter::updateDrawings()
{
    // The loaded values start out equal to a default frame's, so without drawingsLoaded a first
    // frame with default settings would never build its layers.
    if (drawingsLoaded && frame.language == loadedLanguage && frame.theme == loadedTheme
        && frame.hoverMarkers == loadedHoverMarkers)
        return;
    loadedLanguage = frame.language;
    loadedTheme = frame.theme;
    loadedHoverMarkers = frame.hoverMarkers;
    drawingsLoaded = true;
    ++drawingLoads;

    const std::string themeKey = TKTheme::drawingKey(frame.theme);
    const std::string index = std::to_string(definition->index);
    std::string language = "en";
    // Language 0 keeps "en" and needs no merge. For the others the merge must come before
    // document() below, which fetches the content the labels are read from.
    if (frame.language != 0)
    {
        mergeTranslationsOnce(*drawing);
        language = TKQLanguage::code(frame.language);
    }
    // Holding the shared pointer keeps root valid until both layers are built.
    const std::shared_ptr<const nlohmann::json> document = drawing->document();
    static const nlohmann::json none;
    const nlohmann::json& root = document ? *document : none;
    // Controls pass no parameter set: items shown only beside visible parameters never draw here.
    const std::set<int> noParameters;
    backgroundLayer = TKDrawingLayer(memberOf(memberOf(root, "param-bgs"), index), themeKey, noParameters);
    const nlohmann::json* labels = itemsInLanguage(memberOf(memberOf(root, "param-labels"), index), language);
    // Without labels for the language an empty layer replaces the old one, so no name in the
    // previous language stays behind.
    labelLayer = labels != nullptr ? TKDrawingLayer(*labels, themeKey, noParameters) : TKDrawingLayer();
}

// Fixes everything this frame will draw. Without a fresh record the last frame stays in use, yet
// the hover and pulse still move on.
void TKQControl::Painter::settleFrame()
{
    if (const Data* fresh = mover.takeFresh())
    {
        frame = *fresh;
        // Value text fades less than the rest: a dim level of 0.5 gives 1 - 0.25 * 0.5 = 0.875,
        // applied to both lines.
        if (frame.text)
            frame.text->first.opacity = frame.text->second.opacity = 1.0f - 0.25f * frame.dimLevel;
    }
    if (frame.hoverMarkers)
    {
        const float target = frame.hovered ? 1.0f : 0.0f;
        hoverLevel = animations.size() > hoverAnimation ? animations[hoverAnimation].smooth(hoverLevel, target) : target;
    }
    // The pulse rests at 1. The square root makes the dip fast and the recovery slow: at progress
    // 0.25 the sine is at its peak and the pulse is 0.5, and at progress 1 it is back to about 1.
    pulse = 1.0f;
    if (animations.size() > tapAnimation && animations[tapAnimation].isRunning())
        pulse = 1.0f - 0.5f * std::sin(3.14159265f * std::sqrt(animations[tapAnimation].getProgress()));
    // Runs last so that the kind sees the finished frame, hover level and pulse.
    settleControl(frame);
    settled = true;
}

std::optional<SkRect> TKQControl::Painter::takeChangedArea()
{
    settleFrame();
    // Copying the painted value and text into this record hides those two fields from the
    // comparison, so a difference anywhere else asks for a whole repaint.
    Data apartFromValue = frame;
    apartFromValue.value = paintedFrame.value;
    apartFromValue.text = paintedFrame.text;
    if (!painted || apartFromValue != paintedFrame || hoverLevel != paintedHoverLevel || pulse != paintedPulse)
        return std::nullopt;
    const std::optional<SkRect> area = valueChangeArea();
    // An empty area means the face looks the same as last time, so the next paint skips its
    // drawing. No area at all means a full repaint and leaves drawNothing false.
    drawNothing = area && area->isEmpty();
    return area;
}

void TKQControl::Painter::paint(SkCanvas* canvas)
{
    if (!settled)
        settleFrame();
    // Cleared so that the next frame settles afresh, whichever call comes first.
    settled = false;
    // Nothing changed since the last paint: the animations still advance.
    if (!std::exchange(drawNothing, false))
        drawFrame(canvas);
    frameShown();
}

// Does the bookkeeping of paint without drawing. It also clears drawNothing, which would otherwise
// suppress the drawing of a later frame.
void TKQControl::Painter::paintKept()
{
    if (!settled)
        settleFrame();
    settled = false;
    drawNothing = false;
    frameShown();
}

void TKQControl::Painter::frameShown()
{
    painted = true;
    paintedFrame = frame;
    paintedHoverLevel = hoverLevel;
    paintedPulse = pulse;
    controlShown();
    for (TKQAnimatedValue& animation : animations)
        animation.advance();
}

void TKQControl::Painter::drawFrame(SkCanvas* canvas)
{
    const uint32_t accent = themeColour(*definition, frame.theme);
    // Drawn before the opacity layer opens, so dimming and the tap pulse do not fade the brackets.
    if (frame.hoverMarkers)
        paintHoverMarkers(canvas, accent);

    const int saveCount = canvas->save();
    if (!isRangePart(*definition))
    {
        // The two effects multiply: full dimming gives 0.4, or 102 of 255, and at the bottom of a
        // tap pulse 0.2, or 51. A layer is opened only when alpha differs from 1.
        const float alpha = pulse * (1.0f - dimmedOpacity * frame.dimLevel);
        if (alpha != 1.0f && definition->textCode != TKTextCode::raised)
            canvas->saveLayerAlpha(nullptr, static_cast<U8CPU>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)));
    }

    if (frame.lockable && frame.locked)
    {
        // Built on the first locked frame and then kept, since it depends only on the definition
        // and not on the theme.
        if (!hatchBuilt)
        {
            hatch = hatchFor(*definition);
            hatchBuilt = true;
        }
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setStyle(SkPaint::kStroke_Style);
        paint.setStrokeWidth(1.0f);
        paint.setColor(lockHatchColour(accent));
        canvas->drawPath(hatch, paint);
    }

    if (!isRangePart(*definition))
    {
        updateDrawings();
        backgroundLayer.draw(canvas);
        labelLayer.draw(canvas);
    }

    paintControl(canvas, frame);
    // Restores to the saved count because the opacity layer may or may not have been pushed on top
    // of the save.
    canvas->restoreToCount(saveCount);
}
