#pragma once

#include <cstdint>

// Gaussian blur of an 8-bit coverage mask in place, sigma per axis in pixels. From sigma 2 up: three
// box passes per axis of size d = floor(sigma 3 sqrt(2 pi) / 4 + 0.5) (for even d two offset boxes
// and one of d + 1); below it a direct Gaussian kernel of radius ceil(3 sigma). Pixels outside the
// mask count as 0, so the caller leaves a margin of 3 sigma.
void blurMask(uint8_t* pixels, int width, int height, int stride, float sigmaX, float sigmaY);

// The pixels the blur spreads coverage by on one side: 3 sigma, rounded up.
int blurMargin(float sigma);
