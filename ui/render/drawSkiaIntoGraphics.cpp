/*
 * Runs Skia drawing into a temporary software image at the target's pixel density, then draws that
 * image with JUCE. The surface writes straight into the image's memory, so the bitmap data has to
 * outlive the surface and be closed before the image is drawn.
 */
#include "ui/render/drawSkiaIntoGraphics.h"
#include "ui/sk/SkSurface.h"

#include <cmath>

void drawSkiaIntoGraphics(juce::Graphics& g, const std::function<void(SkCanvas*)>& draw, juce::Rectangle<float> area)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (area.getWidth() == 0 || area.getHeight() == 0)
        return;
    // Rounds up in points, then in pixels: 10.2 points at scale 1.5 become 11, then ceil(16.5) =
    // 17 pixels.
    const int width = int(std::ceil(std::ceil(area.getWidth()) * scale));
    const int height = int(std::ceil(std::ceil(area.getHeight()) * scale));
    // A software image: its pixels are premultiplied B,G,R,A rows, as the surface draws them.
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readWrite);
        auto surface = SkSurface::MakeRasterDirect(SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                                   bitmap.data, size_t(bitmap.lineStride));
        if (!surface || surface->getCanvas() == nullptr)
            return;
        surface->getCanvas()->scale(scale, scale);
        draw(surface->getCanvas());
        // Finished and gone before the bitmap data is released.
        surface->flush();
    }
    juce::Graphics::ScopedSaveState state(g);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    // Sized from the pixels, 17 / 1.5 = 11.33 points in that example, so the image is not squeezed
    // into area.
    g.drawImage(image, juce::Rectangle<float>(area.getX(), area.getY(), float(width) / scale, float(height) / scale),
                juce::RectanglePlacement::stretchToFit);
}
