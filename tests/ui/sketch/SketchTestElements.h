/*
 * Supplies test doubles for drawing: an element whose layer functions are counted, and a memory
 * bitmap whose pixels can be inspected afterwards.
 */
#pragma once

#include "ui/sk/SkImageInfo.h"
#include "ui/sk/SkSurface.h"
#include "ui/sketch/QVNSketch.h"

#include <functional>
#include <vector>

// An element whose layers run the given functions and count their runs.
struct TestElement : QVNSketch
{
    explicit TestElement(int id, Flags f = {}) : QVNSketch(id, f) {}

    void install(unsigned index, std::function<void(SkCanvas*)> f)
    {
        if (runs.size() <= index)
            runs.resize(index + 1, 0);
        // The layer captures this, so the element must stay at its address while the layer can
        // run.
        setLayer(index, [this, index, f](SkCanvas* canvas) {
            ++runs[index];
            f(canvas);
        });
    }

    // Leaves runs alone, so the index may lie beyond its end.
    void installEmpty(unsigned index) { setLayer(index, {}); }

    std::vector<int> runs;
};

inline void fillWith(SkCanvas* canvas, SkColor colour)
{
    SkPaint paint;
    paint.setColor(colour);
    canvas->drawRect(SkRect::MakeXYWH(0, 0, 1000, 1000), paint);
}

// A raster target whose B,G,R,A words can be read.
struct RasterTarget
{
    RasterTarget(int w, int h) : width(w), pixels(size_t(w * h), 0u)
    {
        // The surface draws straight into pixels, which must be sized first and not reallocated
        // later. Declared last, the surface is destroyed before them.
        surface = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(w, h), pixels.data(), size_t(w) * 4);
    }
    SkCanvas* canvas() { return surface->getCanvas(); }
    uint32_t at(int x, int y) const { return pixels[size_t(y * width + x)]; }
    static uint8_t alpha(uint32_t word) { return uint8_t(word >> 24); }

    int width;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
};
