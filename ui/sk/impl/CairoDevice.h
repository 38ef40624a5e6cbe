#pragma once

#include "ui/sk/impl/SkBaseDevice.h"

#include <cairo.h>
#include <cstdint>
#include <vector>

// Draws into a Cairo surface. The matrix and the clip live in the cairo_t; this class keeps the
// save records (which saves are layers, with their alpha and image filter).
// A layer without an image filter draws into pixel memory the device keeps for the next frame,
// through a context of its own: a fresh Cairo group surface each frame costs page faults that
// dominate a dimmed control at 200 %. Everything else is a Cairo group, as are layers under a clip
// that is not whole-pixel rectangles (a new context could not carry such a clip exactly).
class CairoDevice final : public SkBaseDevice
{
public:
    // Takes its own reference to target. context: what the canvas reports (GPU-mode surfaces).
    CairoDevice(cairo_surface_t* target, GrRecordingContext* context);
    ~CairoDevice() override;

    void save() override;
    void saveLayer(const SkPaint* paint) override;
    void restore() override;
    int saveCount() const override { return 1 + int(records.size()); }

    SkMatrix getMatrix() const override;
    void setMatrix(const SkMatrix& matrix) override;
    void concat(const SkMatrix& matrix) override;

    void clip(const SkShape& shape, SkClipOp op, bool antiAlias) override;

    void drawPaint(const SkPaint& paint) override;
    void drawShape(const SkShape& shape, const SkPaint& paint) override;
    void drawSurface(SkSurface& source, SkScalar x, SkScalar y, const SkSamplingOptions& sampling,
                     const SkPaint* paint) override;

    void flush() override;
    SkISize size() const override;
    GrRecordingContext* recordingContext() const override { return context; }

    cairo_t* cairo() const { return cr; }

private:
    struct SaveRecord
    {
        bool layer = false;
        double alpha = 1;
        sk_sp<SkImageFilter> filter;
        cairo_matrix_t matrix {};
        // The clip state before this save.
        bool clipped = false;
        // A layer in kept memory: the context drawing went to before it.
        cairo_t* parent = nullptr;
    };

    bool pushKeptLayer(SaveRecord& record);
    void popKeptLayer(const SaveRecord& record);

    void drawBlurred(const SkShape& shape, const SkPaint& paint);
    void restoreLayerWithShadow(const SaveRecord& record);

    cairo_surface_t* target;
    // The context of the innermost kept layer, else the target's.
    cairo_t* cr;
    GrRecordingContext* context;
    std::vector<SaveRecord> records;
    bool clipped = false;
    // Pixel memory of the kept layers, by nesting depth; grows, never shrinks.
    std::vector<std::vector<uint32_t>> layerPixels;
    size_t keptLayers = 0;
};
