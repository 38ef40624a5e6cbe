/*
 * Turns device calls into short text lines in a log that the caller owns and that must outlive the
 * device, since only a reference to it is kept. Saves push onto two parallel stacks, layers and
 * matrices, and restore pops both, so the matrix follows saves and restores although nothing is
 * painted. Matrix calls change that state but leave no line in the log.
 */
#pragma once

#include "ui/sk/impl/SkBaseDevice.h"

#include <string>
#include <vector>

// A device that draws nothing and records the calls it receives, for structural checks
// (save counts, layer alphas, call order).
class RecordingDevice final : public SkBaseDevice
{
public:
    explicit RecordingDevice(std::vector<std::string>& log) : calls(log) {}

    void save() override { push("save", false); }
    void saveLayer(const SkPaint* paint) override
    {
        push("saveLayer " + std::to_string(paint ? int(paint->getAlpha()) : 255), true);
    }
    void restore() override
    {
        // Read before popping, as the flag tells whether the matching save was a layer. Both
        // stacks must hold an entry, so a save has to come first.
        calls.push_back(layers.back() ? "restoreLayer" : "restore");
        layers.pop_back();
        matrix = matrices.back();
        matrices.pop_back();
    }
    // Is 1 with nothing saved; a save and a layer make it 3.
    int saveCount() const override { return 1 + int(layers.size()); }

    SkMatrix getMatrix() const override { return matrix; }
    void setMatrix(const SkMatrix& m) override { matrix = m; }
    void concat(const SkMatrix& m) override { matrix.preConcat(m); }

    void clip(const SkShape& shape, SkClipOp op, bool antiAlias) override
    {
        calls.push_back(std::string(op == SkClipOp::kIntersect ? "clip" : "clipOut") + (antiAlias ? " aa" : ""));
    }
    void drawPaint(const SkPaint& paint) override { calls.push_back("drawPaint"); }
    void drawShape(const SkShape& shape, const SkPaint& paint) override
    {
        // Indexed by the kind's integer value, so the order must match that enum.
        static const char* names[] = { "rect", "rrect", "oval", "path", "points" };
        calls.push_back(std::string("draw ") + names[int(shape.kind)]);
    }
    void drawSurface(SkSurface&, SkScalar, SkScalar, const SkSamplingOptions&, const SkPaint*) override
    {
        calls.push_back("drawSurface");
    }
    void flush() override { calls.push_back("flush"); }
    SkISize size() const override { return { 100, 100 }; }

private:
    void push(const std::string& call, bool layer)
    {
        calls.push_back(call);
        layers.push_back(layer);
        matrices.push_back(matrix);
    }

    std::vector<std::string>& calls;
    std::vector<bool> layers;
    std::vector<SkMatrix> matrices;
    SkMatrix matrix;
};
