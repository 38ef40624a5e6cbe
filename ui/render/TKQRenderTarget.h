#pragma once

#include "ui/render/TKQTexture.h"

#include <memory>

// A framebuffer with a colour texture. fbo 0 is the window's framebuffer; targets built on the stack
// wrap an existing framebuffer without owning it. Render thread only.
class TKQRenderTarget : public TKQGPUReleasable
{
public:
    TKQRenderTarget() = default;
    // Wraps a framebuffer: origin in window pixels, size in pixels.
    TKQRenderTarget(GLuint framebuffer, bool owns, float originX, float originY, float width, float height);

    // Makes a new framebuffer that this target owns.
    static std::shared_ptr<TKQRenderTarget> createOwned(float originX, float originY, float width, float height);

    // Gives the framebuffer a fresh texture of the size (truncated to whole pixels). Nothing for fbo 0.
    void allocateTexture();
    void release() override;

    GLuint fbo = 0;
    bool ownsFbo = false;
    float origin[2] { 0, 0 };
    float size[2] { 0, 0 };
    std::shared_ptr<TKQTexture> texture;
};
