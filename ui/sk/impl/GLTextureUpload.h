#pragma once

#include <cstddef>
#include <cstdint>

// Replaces the pixels (left, top, width, height) of a 2D texture of textureHeight rows with those of an
// image of premultiplied B,G,R,A rows (top row first; the texture's rows bottom first when flipRows),
// keeping the caller's texture binding and unpack settings. Render thread, with the texture's OpenGL
// context current.
void uploadBgraToTexture(uint32_t texture, const uint8_t* pixels, size_t rowBytes, int textureHeight, bool flipRows,
                         int left, int top, int width, int height);

// Whether an OpenGL context is current on the calling thread.
bool hasCurrentGLContext();
