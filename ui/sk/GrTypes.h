#pragma once

#include "ui/sk/SkRefCnt.h"

#include <cstdint>

enum GrSurfaceOrigin
{
    kTopLeft_GrSurfaceOrigin,
    kBottomLeft_GrSurfaceOrigin,
};

enum class SkBudgeted : bool
{
    kNo = false,
    kYes = true,
};

enum class GrMipmapped : bool
{
    kNo = false,
    kYes = true,
};

constexpr uint32_t kAll_GrBackendState = 0xffffffff;

// An OpenGL texture as the caller made it: target (GL_TEXTURE_2D), name and internal format.
struct GrGLTextureInfo
{
    uint32_t fTarget = 0;
    uint32_t fID = 0;
    uint32_t fFormat = 0;
};

class GrBackendTexture
{
public:
    GrBackendTexture() = default;
    GrBackendTexture(int width, int height, GrMipmapped mipmapped, const GrGLTextureInfo& info)
        : w(width), h(height), glInfo(info), valid(width > 0 && height > 0 && info.fID != 0)
    {
    }

    int width() const { return w; }
    int height() const { return h; }
    bool isValid() const { return valid; }
    bool getGLTextureInfo(GrGLTextureInfo* out) const
    {
        if (!valid)
            return false;
        *out = glInfo;
        return true;
    }

private:
    int w = 0;
    int h = 0;
    GrGLTextureInfo glInfo;
    bool valid = false;
};

// What a canvas reports as its recording context: set only on "GPU mode" surfaces.
class GrRecordingContext : public SkRefCnt
{
};
