/*
 * Holds one OpenGL texture: storage at a size the context accepts, uploads of the whole image or a
 * part of it, and deletion. The width fixed by the constructor is also the row length uploadArea
 * assumes for the memory it reads, so callers must lay out their pixels by the texture's width and
 * not by the size they asked for. Only a whole upload moves the texture's offset.
 */
#include "ui/render/TKQTexture.h"
#include "ui/render/TKQGLBindingSaver.h"
#include "base/TKQRenderTiming.h"

#include <algorithm>

using namespace juce::gl;

namespace
{
// A larger size fails in the driver and leaves a texture without storage, which samples as opaque black.
int32_t withinLimits(int size) { return std::clamp(int32_t(size), int32_t(1), TKQTexture::maximumSize()); }
}

int32_t TKQTexture::maximumSize()
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // Every OpenGL 3 context allows 1024; a failed query gives that.
    return std::max(int32_t(largest), int32_t(1024));
}

TKQTexture::TKQTexture(int w, int h)
    : width(withinLimits(w)), height(withinLimits(h)), drawWidth(float(width)), drawHeight(float(height))
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    TKQGLBindingSaver saver { GL_TEXTURE_BINDING_2D };
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Null data only reserves storage. It must exist before uploadArea runs, because
    // glTexSubImage2D overwrites texels and allocates none.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

void TKQTexture::upload(const void* pixels, float x, float y)
{
    uploadArea(pixels, 0, 0, width, height);
    offset[0] = x;
    offset[1] = y;
}

void TKQTexture::uploadArea(const void* pixels, int32_t left, int32_t top, int32_t areaWidth, int32_t areaHeight)
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    TKQGLBindingSaver saver { GL_TEXTURE_BINDING_2D };
    glBindTexture(GL_TEXTURE_2D, id);
    GLint rowLength = 0, alignment = 0;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // For a texture 100 wide, an area at left 10, top 2 starts at byte (2 * 100 + 10) * 4 = 840.
    // The row length set above then steps 400 bytes a row, however narrow the area is.
    const auto* first = static_cast<const uint8_t*>(pixels) + (size_t(top) * size_t(width) + size_t(left)) * 4;
    // The layer memory is B,G,R,A (as Cairo and JUCE keep it): GL_BGRA keeps red and blue in place.
    glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, areaWidth, areaHeight, GL_BGRA, GL_UNSIGNED_BYTE, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void TKQTexture::release()
{
    if (id != 0)
    {
        TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
        glDeleteTextures(1, &id);
        // Zero marks the texture as gone, so a second release does nothing.
        id = 0;
    }
}
