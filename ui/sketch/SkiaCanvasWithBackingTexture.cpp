/*
 * Tells whether an element's backing canvas is complete enough to draw on, and takes it apart
 * again.
 */
#include "ui/sketch/SkiaCanvasWithBackingTexture.h"

bool SkiaCanvasWithBackingTexture::isValid() const
{
    const bool hasCanvas = surface != nullptr && surface->getCanvas() != nullptr;
    if (gpu)
        return gpuContext != nullptr && texture != nullptr && hasCanvas;
    return texture != nullptr && hasCanvas && !pixels.empty();
}

void SkiaCanvasWithBackingTexture::reset()
{
    // The surface goes first, because it draws into the texture or the pixels released below.
    surface.reset();
    if (texture != nullptr)
    {
        texture->release();
        texture.reset();
    }
    if (gpu)
        gpuContext.reset();
    else
        std::vector<uint8_t>().swap(pixels);
}
