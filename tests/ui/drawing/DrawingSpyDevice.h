/*
 * Turns drawing calls into lines of text in a log that the caller owns, so a drawing can be
 * checked by its calls instead of its pixels. Saves and layers push the current matrix and a
 * restore brings it back, so code that reads the matrix gets consistent values. Matrix changes,
 * surface draws and flushes leave no line.
 */
#pragma once

#include "ui/sk/impl/SkBaseDevice.h"

#include <string>
#include <vector>

// Records what a drawing asks of the canvas, one line per call: saves, layers with their alpha,
// clips, and each shape with its paint's style, colour and effects.
class DrawingSpyDevice final : public SkBaseDevice
{
public:
    explicit DrawingSpyDevice(std::vector<std::string>& log) : calls(log) {}

    void save() override
    {
        calls.push_back("save");
        depth.push_back(matrix);
    }
    void saveLayer(const SkPaint* paint) override
    {
        calls.push_back("saveLayer " + std::to_string(paint ? int(paint->getAlpha()) : 255));
        depth.push_back(matrix);
    }
    // Needs a save or layer still open, since back() on an empty vector is undefined.
    void restore() override
    {
        calls.push_back("restore");
        matrix = depth.back();
        depth.pop_back();
    }
    // Counts from 1 as Skia does: two open saves give 3.
    int saveCount() const override { return 1 + int(depth.size()); }
    SkMatrix getMatrix() const override { return matrix; }
    void setMatrix(const SkMatrix& m) override { matrix = m; }
    void concat(const SkMatrix& m) override { matrix.preConcat(m); }
    void clip(const SkShape& shape, SkClipOp, bool antiAlias) override
    {
        // Edges are logged untransformed and cut toward zero, so 10.7 reads 10; the clip operation
        // is not logged.
        const SkRect& r = shape.rect;
        calls.push_back("clip " + std::to_string(int(r.fLeft)) + "," + std::to_string(int(r.fTop)) + ","
                        + std::to_string(int(r.fRight)) + "," + std::to_string(int(r.fBottom)) + (antiAlias ? " aa" : ""));
    }
    void drawPaint(const SkPaint&) override { calls.push_back("drawPaint"); }
    void drawShape(const SkShape&, const SkPaint& paint) override
    {
        char colour[16];
        std::snprintf(colour, sizeof colour, "%08X", paint.getColor());
        // An opaque black dashed stroke 2.5 wide without anti-aliasing gives "stroke FF000000 w2
        // dash aliased".
        std::string line = std::string(paint.getStyle() == SkPaint::kStroke_Style ? "stroke " : "fill ") + colour;
        if (paint.getStyle() == SkPaint::kStroke_Style)
            line += " w" + std::to_string(int(paint.getStrokeWidth()));
        if (paint.getShader())
            line += " shader";
        if (paint.getPathEffect())
            line += paint.getPathEffect()->kind() == SkPathEffect::Kind::kDash ? " dash" : " shake";
        if (paint.getMaskFilter())
            line += " blur";
        if (!paint.isAntiAlias())
            line += " aliased";
        calls.push_back(line);
    }
    void drawSurface(SkSurface&, SkScalar, SkScalar, const SkSamplingOptions&, const SkPaint*) override {}
    void flush() override {}
    SkISize size() const override { return { 453, 312 }; }

private:
    // A reference, so the log must outlive the device.
    std::vector<std::string>& calls;
    std::vector<SkMatrix> depth;
    SkMatrix matrix;
};
