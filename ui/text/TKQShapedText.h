#pragma once

#include "ui/sk/SkShaper.h"
#include "ui/sk/SkTextBlob.h"
#include "ui/text/TKQTextStyle.h"

#include <array>
#include <string>
#include <vector>

class SkCanvas;

// Collects shaped runs into a text blob and measures the line: the pen advance and the largest
// cap height of its fonts.
class TKQSkTextBlobBuilderRunHandler final : public SkShaper::RunHandler
{
public:
    explicit TKQSkTextBlobBuilderRunHandler(const char* utf8Text) : utf8(utf8Text) {}

    void beginLine() override;
    void runInfo(const RunInfo& info) override;
    void commitRunInfo() override {}
    Buffer runBuffer(const RunInfo& info) override;
    void commitRunBuffer(const RunInfo& info) override;
    void commitLine() override {}

    SkPoint pen { 0, 0 };
    float capHeight = 0;
    SkTextBlobBuilder blobBuilder;

private:
    const char* utf8;
    uint32_t* clusters = nullptr;
    size_t runStart = 0;
    size_t glyphCount = 0;
};

// One line of text shaped into a blob, measured, and drawn aligned in a box with an optional
// outline under the fill. Shaped by its owner on either thread; not shared while being shaped.
struct TKQShapedText
{
    // Shapes text with the style's font; the baseline is at origin.y and the box rises by the
    // largest cap height.
    void shape(const std::string& utf8, const TKQTextStyle& textStyle, SkPoint origin);
    // Draws at position, moved into the area (top-left, bottom-right) when it is not empty:
    // horizontally by the style's alignment, vertically centred. Returns the drawn box
    // (left, top, right, bottom).
    std::array<float, 4> draw(SkCanvas* canvas, SkPoint position, SkPoint areaTopLeft, SkPoint areaBottomRight) const;

    std::string text;
    SkFont font;
    TKQTextStyle style;
    sk_sp<SkTextBlob> blob;
    std::array<float, 4> bounds { 0, 0, 0, 0 };
};

// The OpenType features a kind is shaped with: narrowNumbers its narrow digits ("ss01"), every other
// kind tabular digits and kerning.
std::vector<SkShaper::Feature> shapingFeatures(TKQFontKind fontKind);

// Shapes text and draws it in the box: horizontally by the style's alignment; v 2 puts the
// baseline on the bottom, any other value centres the cap height.
void drawAlignedText(SkCanvas* canvas, const char* text, const TKQTextStyle& style, int32_t vertical, SkPoint topLeft,
                     SkPoint bottomRight);
