#pragma once

#include "ui/sk/GrTypes.h"
#include "ui/sk/SkImageInfo.h"
#include "ui/sk/SkRefCnt.h"
#include "ui/sk/SkSamplingOptions.h"

#include <memory>

class GrBackendTexture;
class SkCanvas;
class SkPaint;

// Pixels plus the canvas that draws into them. Belongs to one thread at a time.
class SkSurface : public SkRefCnt
{
public:
    // Draws straight into the caller's memory (no copy); rowBytes must be width x 4. The memory must
    // outlive the surface. Null when the size, format or row length is unusable.
    static sk_sp<SkSurface> MakeRasterDirect(const SkImageInfo& info, void* pixels, size_t rowBytes,
                                             const SkSurfaceProps* props = nullptr);
    // Owns zeroed memory of its own.
    static sk_sp<SkSurface> MakeRaster(const SkImageInfo& info, const SkSurfaceProps* props = nullptr);
    // "GPU mode": draws into memory of its own and uploads it into the wrapped texture at flush().
    // Null without a context or with an invalid texture.
    static sk_sp<SkSurface> MakeFromBackendTexture(GrRecordingContext* context, const GrBackendTexture& texture,
                                                   GrSurfaceOrigin origin, int sampleCount, SkColorType colorType,
                                                   sk_sp<SkColorSpace> colorSpace, const SkSurfaceProps* props);
    // An offscreen surface whose canvas reports the context; the sample count is ignored (edges are
    // already anti-aliased by coverage).
    static sk_sp<SkSurface> MakeRenderTarget(GrRecordingContext* context, SkBudgeted budgeted, const SkImageInfo& info,
                                             int sampleCount, GrSurfaceOrigin origin, const SkSurfaceProps* props,
                                             bool shouldCreateWithMips = false);

    ~SkSurface() override;

    SkCanvas* getCanvas();
    int width() const;
    int height() const;
    const SkImageInfo& imageInfo() const;
    GrRecordingContext* recordingContext() const;

    // Draws this surface's pixels into canvas with (x, y) at its top-left, under the canvas's clip,
    // at the paint's alpha. The caller has reset the canvas matrix.
    void draw(SkCanvas* canvas, SkScalar x, SkScalar y, const SkSamplingOptions& sampling, const SkPaint* paint);

    // Finishes pending drawing; on a texture surface also uploads into the texture.
    void flush();
    // As flush(), uploading only the pixels within area (the rest of the texture is kept).
    void flushPixels(const SkIRect& area);

    struct Impl;

private:
    explicit SkSurface(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl;
    friend class SkSurfaceAccess;
};
