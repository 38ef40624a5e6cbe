/*
 * Copies a rectangle of a B,G,R,A image into an existing texture, flipped if asked. The binding
 * and unpack settings it changes are read first and put back last.
 */
#include "ui/sk/impl/GLTextureUpload.h"
#include "base/TKQRenderTiming.h"

#include <GL/gl.h>
#include <GL/glx.h>

void uploadBgraToTexture(uint32_t texture, const uint8_t* pixels, size_t rowBytes, int textureHeight, bool flipRows,
                         int left, int top, int width, int height)
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    GLint previousTexture = 0, previousRowLength = 0, previousAlignment = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &previousRowLength);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);

    glBindTexture(GL_TEXTURE_2D, texture);
    // GL counts the row length in pixels, not bytes: rowBytes 400 gives 100, however narrow the
    // rectangle is.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowBytes / 4));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Our memory is B,G,R,A: passing GL_BGRA keeps red and blue where they belong.
    const uint8_t* first = pixels + size_t(top) * rowBytes + size_t(left) * 4;
    // Flipped rows go up one at a time, since GL cannot step backwards through memory: with
    // textureHeight 100, image row 10 lands in row 89.
    if (!flipRows)
        glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, width, height, GL_BGRA, GL_UNSIGNED_BYTE, first);
    else
        for (int y = 0; y < height; ++y)
            glTexSubImage2D(GL_TEXTURE_2D, 0, left, textureHeight - 1 - (top + y), width, 1, GL_BGRA, GL_UNSIGNED_BYTE,
                            first + size_t(y) * rowBytes);

    glPixelStorei(GL_UNPACK_ROW_LENGTH, previousRowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
}

bool hasCurrentGLContext() { return glXGetCurrentContext() != nullptr; }
