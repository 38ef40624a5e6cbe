/*
 * Gives a canvas a device that draws nothing and appends shape draws to a log the test owns.
 * Transforms accumulate in one current matrix, with saved copies on a stack, so the logged bounds
 * show where a shape would land. Clips, whole-canvas paints, surfaces and flushes leave no entry.
 */
#pragma once

#include "ui/sk/impl/SkBaseDevice.h"

#include <string>
#include <vector>

// Records each shape drawn with its paint's style, colour and the matrix in force.
class SpyDevice final : public SkBaseDevice
{
public:
    struct Draw
    {
        SkPaint::Style style;
        SkColor colour;
        SkRect bounds; // of the shape in device space
    };
    // The log is held by reference, so it must outlive the device and the canvas that owns the
    // device.
    explicit SpyDevice(std::vector<Draw>& log) : draws(log) {}

    void save() override { matrices.push_back(matrix); }
    void saveLayer(const SkPaint*) override { matrices.push_back(matrix); }
    void restore() override
    {
        // The stack must not be empty here: a restore needs an earlier save or saveLayer.
        matrix = matrices.back();
        matrices.pop_back();
    }
    int saveCount() const override { return 1 + int(matrices.size()); }
    SkMatrix getMatrix() const override { return matrix; }
    void setMatrix(const SkMatrix& m) override { matrix = m; }
    void concat(const SkMatrix& m) override { matrix.preConcat(m); }
    void clip(const SkShape&, SkClipOp, bool) override {}
    void drawPaint(const SkPaint&) override {}
    void drawShape(const SkShape& shape, const SkPaint& paint) override
    {
        const SkRect local = shape.kind == SkShape::Kind::kPath ? shape.path->computeTightBounds() : shape.rect;
        draws.push_back({ paint.getStyle(), paint.getColor(), matrix.mapRect(local) });
    }
    void drawSurface(SkSurface&, SkScalar, SkScalar, const SkSamplingOptions&, const SkPaint*) override {}
    void flush() override {}
    SkISize size() const override { return { 400, 200 }; }

private:
    std::vector<Draw>& draws;
    std::vector<SkMatrix> matrices;
    SkMatrix matrix;
};
