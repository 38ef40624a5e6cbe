#pragma once

#include <cstddef>
#include <cstdint>

// Replaces the whole image of a 2D texture with premultiplied B,G,R,A rows (top row first, or bottom
// first when flipRows), keeping the caller's texture binding and unpack settings. Render thread, with
// the texture's OpenGL context current.
void uploadBgraToTexture(uint32_t texture, const uint8_t* pixels, int width, int height, size_t rowBytes, bool flipRows);

// Whether an OpenGL context is current on the calling thread.
bool hasCurrentGLContext();
