/*
 * Copies a B,G,R,A raster image into an existing OpenGL texture, upside down if asked, and tells
 * whether a GLX context is current. The texture needs storage of at least width x height
 * beforehand, since the upload only overwrites texels.
 */
#include "ui/render/sk/impl/GLTextureUpload.h"
#include "ui/render/TKQRenderTiming.h"

#include <GL/gl.h>
#include <GL/glx.h>

void uploadBgraToTexture(uint32_t texture, const uint8_t* pixels, int width, int height, size_t rowBytes, bool flipRows)
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    GLint previousTexture = 0, previousRowLength = 0, previousAlignment = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &previousRowLength);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);

    glBindTexture(GL_TEXTURE_2D, texture);
    // OpenGL counts the row length in pixels, so rowBytes must be a multiple of 4: 448 bytes make
    // 112 pixels, even for an image 100 wide.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowBytes / 4));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Our memory is B,G,R,A: passing GL_BGRA keeps red and blue where they belong.
    if (!flipRows)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    else
        for (int y = 0; y < height; ++y)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, height - 1 - y, width, 1, GL_BGRA, GL_UNSIGNED_BYTE, pixels + size_t(y) * rowBytes);

    glPixelStorei(GL_UNPACK_ROW_LENGTH, previousRowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
}

bool hasCurrentGLContext() { return glXGetCurrentContext() != nullptr; }
