// Drawing a layer: stateless, render thread; every paint is anti-aliased.
#include "ui/drawing/TKDrawingLayer.h"

#include "ui/sk/SkCanvas.h"

void TKDrawingLayer::draw(SkCanvas* canvas) const
{
    // Taken before save(), so one restoreToCount undoes both the save and the optional layer.
    const int saveCount = canvas->getSaveCount();
    canvas->save();
    // The layer fades the elements as one picture; fading each by itself would let overlapping
    // ones show through each other.
    if (opacity != 1.0f)
        canvas->saveLayerAlpha(nullptr, SkColorGetA(SkColor4f { 0, 0, 0, opacity }.toSkColor()));
    for (const TKDrawingElement& element : elements)
        element.draw(canvas);
    canvas->restoreToCount(saveCount);
}

void TKDrawingElement::draw(SkCanvas* canvas) const
{
    if (shadow.isValid())
    {
        const int saveCount = canvas->getSaveCount();
        canvas->save();
        // The clip bounds the fill as well as the shadow, and is lifted before the stroke, which
        // may reach outside it.
        canvas->clipRect(SkRect::MakeXYWH(float(shadowClip[0]), float(shadowClip[1]), float(shadowClip[2]),
                                          float(shadowClip[3])),
                         SkClipOp::kIntersect, true);
        drawFill(canvas);
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(shadow.value().colour);
        paint.setStyle(SkPaint::kFill_Style);
        // The radius is halved before the conversion to sigma: 10 becomes 5, which gives about
        // 3.39.
        paint.setMaskFilter(SkMaskFilter::MakeBlur(
            kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(float(shadow.value().radius) * 0.5f), true));
        canvas->drawPath(path, paint);
        canvas->restoreToCount(saveCount);
    }
    else
        drawFill(canvas);

    if (stroke.isValid())
    {
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(stroke.value().colour);
        paint.setStyle(SkPaint::kStroke_Style);
        paint.setStrokeWidth(stroke.value().width);
        if (pathEffect)
            paint.setPathEffect(pathEffect);
        canvas->drawPath(path, paint);
    }
}

void TKDrawingElement::drawFill(SkCanvas* canvas) const
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kFill_Style);
    // When a fill colour and a shader are both set, the shader supplies the colours and the fill
    // colour only its alpha. With neither, nothing is drawn.
    if (fillColour != 0)
    {
        paint.setColor(fillColour);
        if (shader)
            paint.setShader(shader);
        if (pathEffect)
            paint.setPathEffect(pathEffect);
        if (maskFilter)
            paint.setMaskFilter(maskFilter);
    }
    else if (shader)
        paint.setShader(shader);
    else
        return;
    canvas->drawPath(path, paint);
}
