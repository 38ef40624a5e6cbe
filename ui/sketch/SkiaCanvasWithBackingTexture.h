#pragma once

#include "ui/render/TKQTexture.h"
#include "ui/sk/GrDirectContext.h"
#include "ui/sk/SkSurface.h"

#include <cstdint>
#include <memory>
#include <vector>

// An element's backing canvas: a surface over a texture. In GPU mode the surface wraps the texture; in
// raster mode it draws into memory that is uploaded into the texture after drawing. Render thread only.
struct SkiaCanvasWithBackingTexture
{
    explicit SkiaCanvasWithBackingTexture(bool gpu_) : gpu(gpu_) {}

    bool isValid() const;
    // Drops the surface, releases the texture and lets go of the context (GPU) or the pixels (raster).
    void reset();

    bool gpu;
    float pixelPosition[2] { 0, 0 };
    float pixelExtent[2] { 0, 0 };
    sk_sp<SkSurface> surface;
    std::shared_ptr<TKQTexture> texture;
    std::vector<uint8_t> pixels;
    sk_sp<GrDirectContext> gpuContext;
};
