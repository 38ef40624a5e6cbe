/*
 * Bridges Skia drawing into JUCE painting. Each paint makes sure the image and the surface over
 * its pixels fit the component, clears them, lets paintSkia draw, flushes, and hands the image to
 * the JUCE graphics context. The second class adds mouse and enablement behaviour on top.
 */
#include "ui/layout/TKQSkiaJuceComponent.h"

#include "ui/sk/SkCanvas.h"

#include <cmath>

namespace juce
{
void TKQSkiaJuceComponent::paint(Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = getWidth(), h = getHeight();
    if (w != cachedSize[0] || h != cachedSize[1] || !image.isValid() || s != scale)
    {
        cachedSize = { w, h };
        if (w == 0 || h == 0)
        {
            scale = 1.0f;
            image = Image();
            surface = nullptr;
            return;
        }
        // A software image: premultiplied B,G,R,A rows, as the surface writes them. Not cleared:
        // every paint clears it.
        image = Image(Image::ARGB, int(std::ceil(float(w) * s)), int(std::ceil(float(h) * s)), false,
                      SoftwareImageType());
        scale = s;
        surface = nullptr;
        Image::BitmapData bitmap(image, 0, 0, image.getWidth(), image.getHeight(), Image::BitmapData::writeOnly);
        // The surface writes straight into the image's memory and does not own it, so the two have
        // to be replaced together.
        surface = SkSurface::MakeRasterDirect(
            SkImageInfo::Make(image.getWidth(), image.getHeight(), kBGRA_8888_SkColorType, kPremul_SkAlphaType),
            bitmap.data, size_t(image.getWidth()) * 4);
        if (!surface || surface->getCanvas() == nullptr)
            return;
        // This scale stays on the canvas for as long as the surface lives; the save and restore
        // around each paint keep paintSkia's own transforms from piling up on it.
        surface->getCanvas()->scale(s, s);
    }
    if (!surface)
        return;
    SkCanvas* canvas = surface->getCanvas();
    canvas->save();
    canvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
    paintSkia(canvas);
    surface->flush();
    {
        // Opening the pixels for writing tells JUCE they changed, so cached copies are refreshed.
        const Image::BitmapData changed(image, Image::BitmapData::readWrite);
    }
    {
        Graphics::ScopedSaveState state(g);
        g.setImageResamplingQuality(Graphics::lowResamplingQuality);
        // Dividing by the scale maps image pixels one to one onto physical pixels: 101 points at
        // 1.5 make a 152 pixel image, drawn 101.33 points wide.
        g.drawImage(image, Rectangle<float>(0, 0, float(image.getWidth()) / scale, float(image.getHeight()) / scale),
                    RectanglePlacement::stretchToFit);
    }
    canvas->restore();
}

void TKQTempJuceSkiaComponent::mouseDown(const MouseEvent& event)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown(event);
}

void TKQTempJuceSkiaComponent::enablementChanged()
{
    const bool enabled = isEnabled();
    setInterceptsMouseClicks(enabled, enabled);
    enablementChangedSignal.emit();
}
} // namespace juce
