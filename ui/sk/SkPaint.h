/*
 * Collects the drawing settings that a canvas call reads; nothing is drawn here. Colour is kept as
 * unpremultiplied floats, and the 8-bit accessors convert on the way in and out, so a colour set
 * as floats keeps its precision until it is read as SkColor. Effects are held by counted
 * references, and a null one means that effect is off.
 */
#pragma once

#include "ui/sk/SkBlendMode.h"
#include "ui/sk/SkColor.h"
#include "ui/sk/SkImageFilter.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPathEffect.h"
#include "ui/sk/SkShader.h"

// How a shape is drawn: colour or shader, fill or stroke, effects, blend mode. A value; copying it
// only adds references to the shared effects. Stroke width 0 is a hairline: one device pixel
// whatever the matrix. The miter limit is 4.
class SkPaint
{
public:
    enum Style
    {
        kFill_Style,
        kStroke_Style,
        kStrokeAndFill_Style,
    };
    enum Cap
    {
        kButt_Cap,
        kRound_Cap,
        kSquare_Cap,
    };
    enum Join
    {
        kMiter_Join,
        kRound_Join,
        kBevel_Join,
    };

    SkPaint() = default;
    explicit SkPaint(const SkColor4f& c) : colour(c) {}

    bool isAntiAlias() const { return antiAlias; }
    void setAntiAlias(bool aa) { antiAlias = aa; }

    SkColor getColor() const { return colour.toSkColor(); }
    const SkColor4f& getColor4f() const { return colour; }
    // Replaces alpha along with the colour, so a separate setAlpha must come after this call.
    void setColor(SkColor c) { colour = SkColor4f::FromColor(c); }
    // Stores the channels unclamped; getColor clamps them when it converts. The second argument is
    // ignored.
    void setColor4f(const SkColor4f& c, std::nullptr_t colorSpace = nullptr) { colour = c; }
    // Rounds half up, so 0.5 gives 128. There is no clamp here, so alpha must already lie within 0
    // to 1.
    uint8_t getAlpha() const { return uint8_t(colour.fA * 255.0f + 0.5f); }
    float getAlphaf() const { return colour.fA; }
    // Only the low byte counts, so 256 becomes 0. Red, green and blue stay as they were.
    void setAlpha(U8CPU a) { colour.fA = float(a & 0xff) / 255.0f; }
    void setAlphaf(float a) { colour.fA = a < 0 ? 0 : (a > 1 ? 1 : a); }

    Style getStyle() const { return style; }
    void setStyle(Style s) { style = s; }
    // Passing false always selects plain fill, even when the style was stroke-and-fill.
    void setStroke(bool stroke) { style = stroke ? kStroke_Style : kFill_Style; }
    SkScalar getStrokeWidth() const { return strokeWidth; }
    // Negative widths are ignored.
    void setStrokeWidth(SkScalar w)
    {
        // NaN fails this test too, so the previous width stays.
        if (w >= 0)
            strokeWidth = w;
    }
    Cap getStrokeCap() const { return cap; }
    void setStrokeCap(Cap c) { cap = c; }
    Join getStrokeJoin() const { return join; }
    void setStrokeJoin(Join j) { join = j; }

    // The pointer is borrowed: the paint keeps its reference, and replacing the shader may free
    // the object.
    SkShader* getShader() const { return shader.get(); }
    void setShader(sk_sp<SkShader> s) { shader = std::move(s); }
    SkPathEffect* getPathEffect() const { return pathEffect.get(); }
    void setPathEffect(sk_sp<SkPathEffect> e) { pathEffect = std::move(e); }
    SkMaskFilter* getMaskFilter() const { return maskFilter.get(); }
    void setMaskFilter(sk_sp<SkMaskFilter> f) { maskFilter = std::move(f); }
    SkImageFilter* getImageFilter() const { return imageFilter.get(); }
    void setImageFilter(sk_sp<SkImageFilter> f) { imageFilter = std::move(f); }
    SkBlendMode getBlendMode() const { return blendMode; }
    void setBlendMode(SkBlendMode mode) { blendMode = mode; }

private:
    // A default paint is opaque black.
    SkColor4f colour { 0, 0, 0, 1 };
    SkScalar strokeWidth = 0;
    sk_sp<SkShader> shader;
    sk_sp<SkPathEffect> pathEffect;
    sk_sp<SkMaskFilter> maskFilter;
    sk_sp<SkImageFilter> imageFilter;
    Style style = kFill_Style;
    Cap cap = kButt_Cap;
    Join join = kMiter_Join;
    SkBlendMode blendMode = SkBlendMode::kSrcOver;
    bool antiAlias = false;
};
