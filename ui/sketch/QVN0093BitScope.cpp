/*
 * Turns one frame's worth of audio into bar rectangles that show how often each bit of a 32-bit
 * sample word was set. Each update takes samples from the fifo, counts bits, smooths the levels,
 * places the bars and marks the layer dirty only if something differs from the last drawing. The
 * fifo and the scratch arrays share one capacity, fixed in the constructor. Visibility, colour and
 * inset are set separately from the geometry; placeBars reads visibility and inset, so a change to
 * either reaches the rectangles only when it next runs.
 */
#include "ui/sketch/QVN0093BitScope.h"

#include "vector/QVNVector.h"
#include "vector/platform/QVNPlatformConvert.h"
#include "vector/platform/QVNPlatformVector.h"

#include <algorithm>
#include <cmath>

namespace
{
// 1 - 0.9 in single precision: the coefficients reach 90 % of the way in their times.
constexpr float tenPercent = 1.0f - 0.9f;

// Alternates by groups of four bits: 0 to 3 get 0.5, 4 to 7 get 0.3, 8 to 11 get 0.5 again.
float elementColourAlpha(int bit) { return (bit & 4) == 0 ? 0.5f : 0.3f; }
}

// At 48000 Hz with blocks of 512, 1600 samples need 3.125 blocks, so 4 are taken and the capacity
// is 2048. A zero or negative rate still gives one block.
unsigned QVN0093BitScope::fifoCapacity(const TKSketchAudioParams& params)
{
    const double block = std::max(params.processingBlockSize, 1);
    const double blocks = std::ceil(std::max(params.processingSampleRate, 0.0) / 30.0 / block);
    return static_cast<unsigned>(block * std::max(blocks, 1.0));
}

// The share of the gap to the target that is left after one frame. At 60 frames per second 0.04 s
// is 2.4 frames, so about 0.38 of the gap remains. frameSeconds must be above zero.
float QVN0093BitScope::attackCoefficient(float frameSeconds)
{
    const float fps = 1.0f / frameSeconds;
    return std::pow(tenPercent, 1.0f / (0.04f * fps));
}

// As for the attack but over 0.4 s: at 60 frames per second that is 24 frames, and about 0.91 of
// the gap remains after each.
float QVN0093BitScope::releaseCoefficient(float frameSeconds)
{
    const float fps = 1.0f / frameSeconds;
    return std::pow(tenPercent, 1.0f / (0.4f * fps));
}

QVN0093BitScope::QVN0093BitScope(int, TKSketchAudioParams params)
    : QVNSketch(0, { false, false }), audioParams(params),
      doubleSamples(static_cast<unsigned>(std::max(params.numOutputChannels, 0)))
{
    const auto channels = static_cast<unsigned>(std::max(audioParams.numOutputChannels, 0));
    for (unsigned c = 0; c < channels; ++c)
    {
        levels.emplace_back(numBits);
        smoothedLevels.emplace_back(numBits);
        bitCounts.emplace_back(numBits);
    }
    // The bit numbers must be in place before restyleBars and setBitRange, which choose colour and
    // visibility by them.
    for (auto& side : bars)
        for (int k = 0; k < numBits; ++k)
            side[size_t(k)].bit = k;
    restyleBars();

    setLayer(0, [this](SkCanvas* canvas) { drawScope(canvas); });
    layers[0].dirtyState = 1;
    drawsOntoClearTarget = true;

    // One frame never takes more samples than the fifo holds, so scratch arrays of the same
    // capacity are large enough.
    const unsigned capacity = fifoCapacity(audioParams);
    intSamples = QVNArray<uint32_t>(capacity);
    doubleSamples.setNumSamples(capacity);
    sampleFifo = std::make_unique<QVNAudioFifo>(channels, capacity, false);

    const float h = record->bounds.height;
    // 28 is the sum of the seven 4-point gaps between groups of four rows. The pitch is rounded
    // down to half points: a height of 310 gives 282 / 16, floored to 17, so 8.5, and a margin of
    // 5. Bit 31 then starts at 5 and bit 27, after four rows and one gap, at 43.
    rowPitch = std::floor((h - 28) / 16) / 2;
    const float margin = std::round((h - 28 - numBits * rowPitch) / 2);
    for (int k = 0; k < numBits; ++k)
    {
        const int fromTop = numBits - 1 - k;
        rowTops[size_t(k)] = margin + float(fromTop) * rowPitch + 4.0f * float(fromTop / 4);
    }
    // Comes after setLayer because it may mark layer 0 dirty. Both ends are inclusive, so 0 to 32
    // shows every row.
    setBitRange(0, 32);
}

// A low above high hides every bar.
void QVN0093BitScope::setBitRange(uint32_t low, uint32_t high)
{
    bitRangeLow = low;
    bitRangeHigh = high;
    for (auto& side : bars)
        for (auto& bar : side)
            bar.visible = bitRangeLow <= uint32_t(bar.bit) && uint32_t(bar.bit) <= bitRangeHigh;
    markChangedBars();
}

// Compares whole bars, so a change of colour, inset or visibility counts as well as one of
// geometry. It only ever sets the flag.
void QVN0093BitScope::markChangedBars()
{
    if (!drawnValid || drawnGhosted != ghosted || bars != drawnBars)
        layers[0].dirtyState = 1;
}

// A bar of length zero still gets an area 2 points wide, which covers the line drawn in its place.
SkRect QVN0093BitScope::footprint(const BitBar& bar)
{
    // The fill and the outline stay within a point of the rectangle.
    return SkRect::MakeXYWH(bar.rect[0] - 1, bar.rect[1] - 1, bar.rect[2] + 2, bar.rect[3] + 2);
}

std::optional<SkRect> QVN0093BitScope::takeChangedArea()
{
    // Without a valid last drawing, or when labels or style no longer match it, the changed bars
    // alone do not describe the difference, so no area is given.
    if (!drawnValid || !staticsValid || staticsVariant != colourVariant || drawnGhosted != ghosted)
        return std::nullopt;
    SkRect area = SkRect::MakeEmpty();
    for (size_t side = 0; side < bars.size(); ++side)
        for (size_t k = 0; k < bars[side].size(); ++k)
        {
            const BitBar& now = bars[side][k];
            const BitBar& drawn = drawnBars[side][k];
            if (now == drawn)
                continue;
            // The old place must be redrawn too, or a bar that shrank or was hidden would leave
            // its former pixels behind.
            if (drawn.visible)
                area.join(footprint(drawn));
            if (now.visible)
                area.join(footprint(now));
        }
    return area;
}

// Ghosting takes precedence over the red of bit 31. The inset set here changes a rectangle only at
// the next placeBars.
void QVN0093BitScope::restyleBars()
{
    const auto& rgb = record->themeColours[colourVariant ? 1 : 0];
    for (auto& side : bars)
        for (auto& bar : side)
        {
            if (ghosted)
            {
                bar.colour = colourVariant ? std::array<float, 4> { 1, 1, 1, 0.1f } : std::array<float, 4> { 0, 0, 0, 0.075f };
                bar.inset = 0.5f;
            }
            else if (bar.bit == 31)
            {
                bar.colour = { 1, 0, 0, 0.5f };
                bar.inset = 0;
            }
            else
            {
                bar.colour = { rgb[0], rgb[1], rgb[2], elementColourAlpha(bar.bit) };
                bar.inset = 0;
            }
        }
}

void QVN0093BitScope::releaseSurfaces()
{
    QVNSketch::releaseSurfaces();
    // Whatever held the last drawing is gone.
    drawnValid = false;
}

void QVN0093BitScope::colourVariantChanged()
{
    restyleBars();
    // Marked directly rather than by comparing bars, since the labels and guide lines change
    // colour too.
    layers[0].dirtyState = 1;
}

void QVN0093BitScope::reset()
{
    for (auto& channel : smoothedLevels)
        vQVN_vFill(channel.data(), 0.0f, numBits);
}

void QVN0093BitScope::update(float frameSeconds)
{
    // At 48000 Hz a frame of 1/60 s asks for 800 samples; if fewer are waiting, those are taken.
    // With none, levels and bars stay as they are, and a frame time of zero returns here before
    // the coefficients would divide by it.
    const double wanted = std::floor(double(frameSeconds) * audioParams.processingSampleRate);
    const auto n = static_cast<unsigned>(std::min<double>(std::max(wanted, 0.0), sampleFifo->getCount()));
    if (n == 0)
        return;

    const unsigned channels = sampleFifo->getNumChannels();
    for (unsigned c = 0; c < channels; ++c)
        qvnplatform::vspdp(sampleFifo->getChannelData(c) + sampleFifo->getReadPosition(), doubleSamples.getChannel(c), n);
    sampleFifo->discard(n);

    for (unsigned c = 0; c < channels; ++c)
        countBits(c, n);

    const float attack = attackCoefficient(frameSeconds), release = releaseCoefficient(frameSeconds);
    for (unsigned c = 0; c < channels; ++c)
        smoothChannel(c, attack, release);

    placeBars(channels);
    markChangedBars();
}

void QVN0093BitScope::countBits(unsigned c, unsigned n)
{
    double* magnitudes = doubleSamples.getChannel(c);
    // NaN passes the clip unchanged and converts to 0: such a sample sets no bit.
    qvnplatform::vclip(magnitudes, -1.0, 1.0, magnitudes, n);
    qvnplatform::vabs(magnitudes, magnitudes, n);
    vQVN_vsMul(magnitudes, 2147483648.0, magnitudes, n);
    // Read as unsigned words: a magnitude of exactly 1 is bit 31 alone.
    qvnplatform::vfixu32s(magnitudes, intSamples.data(), n);

    int* counts = bitCounts[c].data();
    vQVN_vFill(counts, 0, numBits);
    const uint32_t* words = intSamples.data();
    for (int k = 0; k < numBits; ++k)
    {
        int count = 0;
        for (unsigned i = 0; i < n; ++i)
            count += static_cast<int>((words[i] >> k) & 1u);
        counts[k] = count;
    }
    qvnplatform::vflt32(counts, 1, levels[c].data(), 1, numBits);
}

void QVN0093BitScope::smoothChannel(unsigned c, float attack, float release)
{
    float* level = levels[c].data();
    float* smoothed = smoothedLevels[c].data();
    // Levels are relative to the most frequent bit. The floor of 1 keeps silence, where all counts
    // are 0, from dividing by zero.
    const float largest = std::max(qvnplatform::maxv(level, numBits), 1.0f);
    qvnplatform::vsdiv(level, largest, level, numBits);
    // Lifts rare bits to a visible length: with a largest count of 800, a count of 40 gives 0.05
    // and becomes 0.1, while 4 gives 0.005 and stays. Bit 31 is left to the next step, where any
    // hit at all shows as at least 0.3.
    for (int k = 0; k < numBits - 1; ++k)
        if (level[k] > 0.01f && level[k] < 0.1f)
            level[k] = 0.1f;
    if (level[31] > 0)
        level[31] = std::max(level[31], 0.3f);

    for (int k = 0; k < numBits; ++k)
    {
        const float t = level[k], s = smoothed[k];
        // Bit 31 jumps straight to a higher level, so a single full-scale sample shows at once; it
        // still falls with the release.
        if (k == 31 && t >= s)
            smoothed[k] = t;
        else
            smoothed[k] = t + (s - t) * (s > t ? release : attack);
    }
}

void QVN0093BitScope::placeBars(unsigned channels)
{
    const float w = record->bounds.width;
    // With a width of 320 the bars start at 150 and 170 and reach at most 120 points, so a level
    // of 0.5 on the left side spans 90 to 150.
    const float x0 = w / 2 - 10, x1 = w / 2 + 10, maxLength = 0.8f * (w / 2 - 10);
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < numBits; ++k)
        {
            BitBar& bar = bars[size_t(side)][size_t(k)];
            if (!bar.visible)
                continue;
            float y = rowTops[size_t(k)] + 0.25f, h = rowPitch;
            float x = side == 0 ? x0 : x1, length = 0;
            // A side without a channel keeps length 0 at its starting edge. Channels past the
            // second are measured but have no bars.
            if (unsigned(side) < channels)
            {
                length = std::max(0.0f, smoothedLevels[size_t(side)][unsigned(k)] * maxLength);
                if (side == 0)
                    x = x0 - length;
            }
            if (bar.inset != 0)
            {
                y += bar.inset;
                h -= 2 * bar.inset;
            }
            bar.rect = { x, y, length, h };
        }
}
