#pragma once

#include "dsp/QVNAudioBuffer.h"
#include "dsp/QVNAudioFifo.h"
#include "ui/sk/SkSurface.h"
#include "ui/sketch/QVNSketch.h"
#include "ui/sketch/TKSketchAudioParams.h"
#include "vector/QVNArray.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The Bit Scope: for each of the 32 bit positions of a sample word, how often the bit was set in the
// recent audio, one bar per bit and channel (bit 31 on top; the first channel grows left from the label
// column, the second right). Fed through sampleFifo by the product sketch's meter callbacks.
// Threads: render thread only; update allocates nothing.
class QVN0093BitScope : public QVNSketch
{
public:
    static constexpr int numBits = 32;

    struct BitBar
    {
        int32_t bit = 0;
        std::array<float, 4> rect {};   // x, y, width, height
        std::array<float, 4> colour {}; // red, green, blue, alpha
        bool visible = true;
        float inset = 0;

        bool operator==(const BitBar&) const = default;
    };

    // The integer argument does not change the element: the scope always sits on element 0.
    QVN0093BitScope(int, TKSketchAudioParams params);

    void update(float frameSeconds) override;
    void reset() override;
    void colourVariantChanged() override;
    void releaseSurfaces() override;
    // Only the bars that changed since the last drawing (old and new places), while the labels, lines
    // and style stay as drawn.
    std::optional<SkRect> takeChangedArea() override;

    // The smallest whole number of blocks that holds 1/30 s of audio.
    static unsigned fifoCapacity(const TKSketchAudioParams& params);
    static float attackCoefficient(float frameSeconds);
    static float releaseCoefficient(float frameSeconds);
    // Shows only the rows low..high (unsigned comparison) and sets the bars' visible flags.
    void setBitRange(uint32_t low, uint32_t high);
    // Sets every bar's colour and inset from ghosted and the colour variant.
    void restyleBars();
    // The guide line below bit `bit`'s row (labels stand on it), on the pixel grid of scale s.
    float labelLine(int bit, float s) const;
    // The visible bars' rectangles from smoothedLevels, for the first `channels` channels.
    void placeBars(unsigned channels);
    // Where a bar's fill, its 1-point outline (or the line of an empty bar) can put pixels.
    static SkRect footprint(const BitBar& bar);

    TKSketchAudioParams audioParams;
    bool ghosted = false;
    std::vector<QVNArray<float>> levels;
    std::vector<QVNArray<float>> smoothedLevels;
    std::vector<QVNArray<int>> bitCounts;
    std::array<float, numBits> rowTops {};
    uint32_t bitRangeLow = 0;
    uint32_t bitRangeHigh = 32;
    QVNArray<uint32_t> intSamples;
    QVNAudioBuffer<double> doubleSamples;
    std::unique_ptr<QVNAudioFifo> sampleFifo;
    float rowPitch = 0;
    std::array<std::array<BitBar, numBits>, 2> bars;

private:
    void countBits(unsigned channel, unsigned n);
    void smoothChannel(unsigned channel, float attack, float release);
    void drawScope(SkCanvas* canvas);
    // Labels and guide lines: what does not move, drawn once per scale and colour variant.
    void drawStatics(SkCanvas* canvas) const;
    void drawBars(SkCanvas* canvas) const;
    // Marks the layer dirty when the bars differ from the ones last drawn (same bars, same pixels).
    void markChangedBars();

    sk_sp<SkSurface> staticsCache;
    std::vector<uint8_t> staticsPixels;
    SkMatrix staticsMatrix;
    bool staticsVariant = false;
    bool staticsValid = false;
    // The bars and style of the last drawing.
    std::array<std::array<BitBar, numBits>, 2> drawnBars;
    bool drawnGhosted = false;
    bool drawnValid = false;
};
