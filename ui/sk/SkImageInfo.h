/*
 * Describes a pixel buffer by size, colour type and alpha type, and derives its byte sizes from
 * them. Instances are built through the static makers or left default, which is empty with unknown
 * formats, and have no setters.
 */
#pragma once

#include "ui/sk/SkRefCnt.h"
#include "ui/sk/SkTypes.h"

#include <cstddef>

// Colour spaces are not modelled; the type exists so calls can pass nullptr.
class SkColorSpace : public SkRefCnt
{
};

// Size and pixel format of a surface. 8888 pixels are stored as premultiplied B,G,R,A.
class SkImageInfo
{
public:
    SkImageInfo() = default;

    static SkImageInfo Make(int width, int height, SkColorType ct, SkAlphaType at,
                            sk_sp<SkColorSpace> cs = nullptr)
    {
        // The colour space is accepted but dropped, so it has no effect on the result.
        return SkImageInfo(width, height, ct, at);
    }
    static SkImageInfo MakeN32Premul(int width, int height)
    {
        return SkImageInfo(width, height, kN32_SkColorType, kPremul_SkAlphaType);
    }

    int width() const { return w; }
    int height() const { return h; }
    SkColorType colorType() const { return colorTypeValue; }
    SkAlphaType alphaType() const { return alphaTypeValue; }
    // Every known colour type counts as 4 bytes; the unknown type gives 0, which also makes
    // minRowBytes 0.
    int bytesPerPixel() const { return colorTypeValue == kUnknown_SkColorType ? 0 : 4; }
    // Both factors are widened before multiplying, so the product is not computed in int. A width
    // of 100 at 4 bytes gives 400, without padding.
    size_t minRowBytes() const { return size_t(w) * size_t(bytesPerPixel()); }
    bool isEmpty() const { return w <= 0 || h <= 0; }

private:
    SkImageInfo(int width, int height, SkColorType ct, SkAlphaType at)
        : w(width), h(height), colorTypeValue(ct), alphaTypeValue(at)
    {
    }

    int w = 0;
    int h = 0;
    SkColorType colorTypeValue = kUnknown_SkColorType;
    SkAlphaType alphaTypeValue = kUnknown_SkAlphaType;
};

class SkSurfaceProps
{
public:
    SkSurfaceProps() = default;
};
