#pragma once

#include "ui/render/TKQGPUReleasable.h"

#include <juce_opengl/juce_opengl.h>

#include <cstdint>

// An RGBA texture with where and how it is drawn. Render thread only.
class TKQTexture : public TKQGPUReleasable
{
public:
    // Creates the texture (linear filtering, clamped edges) with undefined contents, of the size asked
    // for within 1 and the context's largest: width and height say what it got, and the pixels handed to
    // it have rows of that width.
    TKQTexture(int width, int height);

    // The current context's GL_MAX_TEXTURE_SIZE.
    static int32_t maximumSize();

    // Replaces the whole image with premultiplied B,G,R,A rows of width x 4 bytes, top row first, and
    // places the texture at (x, y) pixels.
    void upload(const void* pixels, float x, float y);
    // Replaces only the given pixels (inside the texture) from the same whole-image rows; the rest and
    // the placement are kept.
    void uploadArea(const void* pixels, int32_t left, int32_t top, int32_t areaWidth, int32_t areaHeight);
    void release() override;

    GLuint id = 0;
    float textureOrigin[2] { 0, 0 };
    int32_t width;
    int32_t height;
    float drawWidth;
    float drawHeight;
    float offset[2] { 0, 0 };
    // Rendered through a framebuffer: rows run bottom-up.
    bool flipY = false;
    float alpha = 1.0f;
};
