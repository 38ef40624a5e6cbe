/*
 * Backs each surface with a Cairo image over ARGB32 pixels, whether the memory is the caller's or
 * the surface's own. The factories check the sizes, fill in an Impl and hand it to the
 * constructor, which opens a CairoDevice on the image and gives it to the canvas. Drawing lands in
 * memory even when a GPU context was passed. Only a surface made from a backend texture has its
 * pixels uploaded, and that happens when flush or flushPixels runs.
 */
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkSurface.h"
#include "ui/sk/impl/CairoDevice.h"
#include "ui/sk/impl/GLTextureUpload.h"
#include "ui/sk/impl/SkSurfaceAccess.h"

#include <algorithm>
#include <climits>
#include <cstring>

struct SkSurface::Impl
{
    ~Impl()
    {
        // The canvas holds a reference to the Cairo surface, which must go before the pixels.
        canvas.reset();
        if (surface)
            cairo_surface_destroy(surface);
    }

    SkImageInfo info;
    // Set only when the surface allocated its own memory. When null, the buffer is the caller's
    // and has to outlive the surface, since Cairo does not copy it.
    std::unique_ptr<uint8_t[]> ownPixels;
    uint8_t* pixels = nullptr;
    size_t rowBytes = 0;
    cairo_surface_t* surface = nullptr;
    std::unique_ptr<SkCanvas> canvas;
    sk_sp<GrRecordingContext> context;
    // The wrapped OpenGL texture of a "GPU mode" surface, 0 for none.
    uint32_t texture = 0;
    bool flipRows = false;
};

namespace
{
bool usable(const SkImageInfo& info, size_t rowBytes)
{
    // Cairo takes the stride as an int and wants ARGB32 rows on 4-byte steps. The division keeps
    // height times rowBytes within INT_MAX without computing a product that could overflow.
    return info.width() > 0 && info.height() > 0 && info.colorType() != kUnknown_SkColorType
           && rowBytes >= info.minRowBytes() && rowBytes % 4 == 0 && rowBytes <= size_t(INT_MAX)
           && size_t(info.height()) <= size_t(INT_MAX) / rowBytes;
}

std::unique_ptr<SkSurface::Impl> wrap(const SkImageInfo& info, void* pixels, size_t rowBytes)
{
    auto impl = std::make_unique<SkSurface::Impl>();
    impl->info = info;
    impl->pixels = static_cast<uint8_t*>(pixels);
    impl->rowBytes = rowBytes;
    impl->surface = cairo_image_surface_create_for_data(impl->pixels, CAIRO_FORMAT_ARGB32, info.width(), info.height(), int(rowBytes));
    // Cairo reports a failure through an error surface, not through null. Impl's destructor
    // destroys that surface on the early return.
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return impl;
}

std::unique_ptr<SkSurface::Impl> wrapOwned(const SkImageInfo& info)
{
    const size_t rowBytes = info.minRowBytes();
    if (!usable(info, rowBytes))
        return nullptr;
    // The trailing parentheses zero the buffer, so the surface starts out transparent.
    std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[rowBytes * size_t(info.height())]());
    if (!memory)
        return nullptr;
    auto impl = wrap(info, memory.get(), rowBytes);
    // The buffer keeps its address when its ownership moves, so the pointer Cairo was given stays
    // valid.
    if (impl)
        impl->ownPixels = std::move(memory);
    return impl;
}
}

SkSurface::SkSurface(std::unique_ptr<Impl> i) : impl(std::move(i))
{
    // The context has to be in impl before this point, as the device is given it here and not
    // later.
    auto device = std::make_unique<CairoDevice>(impl->surface, impl->context.get());
    // A failed context leaves the surface without a canvas.
    if (cairo_status(device->cairo()) == CAIRO_STATUS_SUCCESS)
        impl->canvas = std::make_unique<SkCanvas>(std::move(device), this);
}

SkSurface::~SkSurface() = default;

sk_sp<SkSurface> SkSurface::MakeRasterDirect(const SkImageInfo& info, void* pixels, size_t rowBytes, const SkSurfaceProps*)
{
    if (pixels == nullptr || !usable(info, rowBytes))
        return nullptr;
    auto impl = wrap(info, pixels, rowBytes);
    return impl ? sk_sp<SkSurface>(new SkSurface(std::move(impl))) : nullptr;
}

sk_sp<SkSurface> SkSurface::MakeRaster(const SkImageInfo& info, const SkSurfaceProps*)
{
    auto impl = wrapOwned(info);
    return impl ? sk_sp<SkSurface>(new SkSurface(std::move(impl))) : nullptr;
}

sk_sp<SkSurface> SkSurface::MakeFromBackendTexture(GrRecordingContext* context, const GrBackendTexture& texture,
                                                   GrSurfaceOrigin origin, int, SkColorType colorType,
                                                   sk_sp<SkColorSpace>, const SkSurfaceProps*)
{
    GrGLTextureInfo gl;
    if (context == nullptr || !texture.getGLTextureInfo(&gl))
        return nullptr;
    auto impl = wrapOwned(SkImageInfo::Make(texture.width(), texture.height(), colorType, kPremul_SkAlphaType));
    if (!impl)
        return nullptr;
    impl->context = sk_ref_sp(context);
    impl->texture = gl.fID;
    impl->flipRows = origin == kBottomLeft_GrSurfaceOrigin;
    return sk_sp<SkSurface>(new SkSurface(std::move(impl)));
}

sk_sp<SkSurface> SkSurface::MakeRenderTarget(GrRecordingContext* context, SkBudgeted, const SkImageInfo& info, int,
                                             GrSurfaceOrigin, const SkSurfaceProps*, bool)
{
    if (context == nullptr)
        return nullptr;
    auto impl = wrapOwned(info);
    if (!impl)
        return nullptr;
    // No texture is recorded, so flushPixels stops after the Cairo flush for such a surface.
    impl->context = sk_ref_sp(context);
    return sk_sp<SkSurface>(new SkSurface(std::move(impl)));
}

SkCanvas* SkSurface::getCanvas() { return impl->canvas.get(); }
int SkSurface::width() const { return impl->info.width(); }
int SkSurface::height() const { return impl->info.height(); }
const SkImageInfo& SkSurface::imageInfo() const { return impl->info; }
GrRecordingContext* SkSurface::recordingContext() const { return impl->context.get(); }

void SkSurface::draw(SkCanvas* canvas, SkScalar x, SkScalar y, const SkSamplingOptions& sampling, const SkPaint* paint)
{
    if (canvas)
        canvas->device().drawSurface(*this, x, y, sampling, paint);
}

void SkSurface::flush() { flushPixels(SkIRect::MakeWH(impl->info.width(), impl->info.height())); }

void SkSurface::flushPixels(const SkIRect& area)
{
    // Cairo may hold drawing back; it has to reach the pixels before the upload reads them.
    cairo_surface_flush(impl->surface);
    // The area is clipped to the surface. At 100 by 50, the area {-5, 10, 20, 90} becomes x 0 to
    // 20 and y 10 to 50, a 20 by 40 upload; an empty result uploads nothing.
    const int left = std::max(area.fLeft, 0), top = std::max(area.fTop, 0);
    const int right = std::min(area.fRight, impl->info.width()), bottom = std::min(area.fBottom, impl->info.height());
    if (impl->texture != 0 && left < right && top < bottom)
        uploadBgraToTexture(impl->texture, impl->pixels, impl->rowBytes, impl->info.height(), impl->flipRows, left, top,
                            right - left, bottom - top);
}

cairo_surface_t* SkSurfaceAccess::cairoSurface(const SkSurface& surface) { return surface.impl->surface; }
