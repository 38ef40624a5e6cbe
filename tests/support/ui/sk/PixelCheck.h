#pragma once

#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkSurface.h"

#include <cstdint>
#include <string>
#include <vector>

// A raster canvas over memory the test owns, for pixel checks without a display.
class TestRaster
{
public:
    TestRaster(int width, int height);

    SkCanvas* canvas() const { return surface->getCanvas(); }
    SkSurface& skSurface() const { return *surface; }
    int width() const { return w; }
    int height() const { return h; }

    // Premultiplied pixel as stored: 0xAARRGGBB in a native-endian word (bytes B, G, R, A).
    uint32_t at(int x, int y) const;
    const uint8_t* bytes(int x, int y) const { return reinterpret_cast<const uint8_t*>(&pixels[size_t(y * w + x)]); }
    const std::vector<uint32_t>& words() const { return pixels; }

private:
    int w;
    int h;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
};

// The largest difference of one channel (B, G, R or A) between two pixels.
int channelDifference(uint32_t a, uint32_t b);

// Compares the raster with <name>.png in the program's golden folder (tests/golden/<folder>/) after the same PNG encode and decode, so
// identical drawing compares equal. tolerance: per channel. On failure writes actual.png and
// diff.png under build/test-artifacts/render/<name>/. With QVN_UPDATE_GOLDENS=1 it writes the golden
// instead (to be looked at before it is committed). Returns an empty string or what differed.
std::string compareWithGolden(const TestRaster& raster, const std::string& name, int tolerance = 0);
// The same for pixels read back from elsewhere (premultiplied B,G,R,A words, top row first).
std::string compareWithGolden(const std::vector<uint32_t>& pixels, int width, int height, const std::string& name,
                              int tolerance = 0);

#define EXPECT_GOLDEN(raster, name)                                         \
    do                                                                      \
    {                                                                       \
        const std::string goldenMismatch = compareWithGolden(raster, name); \
        EXPECT_TRUE(goldenMismatch.empty()) << goldenMismatch;              \
    } while (0)
