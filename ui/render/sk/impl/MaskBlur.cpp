/*
 * Blurs an 8-bit, one-channel mask in place, with a separate sigma for each axis. blurMask handles
 * rows, then columns, sharing one scratch buffer; for each axis blurAxis picks a true Gaussian
 * kernel below sigma 2 and three box passes from there on, whose cost per pixel does not grow with
 * sigma. A pass reads one buffer and writes the other, and the result is copied back to the
 * caller's memory. Pixels outside the image count as 0, so a shape needs blurMargin empty pixels
 * around it to keep its whole blur.
 */
#include "ui/render/sk/impl/MaskBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
// One pass along lines of pixels. A line is `count` pixels `step` bytes apart; lines start
// `lineStep` bytes apart. Reads src, writes dst (never the same memory).
struct Lines
{
    int count;
    int step;
    int lines;
    int lineStep;
};

// dst[i] = mean of src[i - left .. i + right], rounded.
void boxPass(const uint8_t* src, uint8_t* dst, const Lines& g, int left, int right)
{
    const int size = left + right + 1;
    // 1 / size in 24-bit fixed point, to avoid a division per pixel. Size 3 gives 5592405, and a
    // full window of 255s (sum 765) still comes out as 255.
    const uint32_t reciprocal = uint32_t(((uint64_t(1) << 24) + size / 2) / uint64_t(size));
    for (int line = 0; line < g.lines; ++line)
    {
        const uint8_t* s = src + std::ptrdiff_t(line) * g.lineStep;
        uint8_t* d = dst + std::ptrdiff_t(line) * g.lineStep;
        uint32_t sum = 0;
        // Fills the window of pixel 0, stopping early when the line is shorter than the window.
        for (int k = 0; k <= std::min(right, g.count - 1); ++k)
            sum += s[std::ptrdiff_t(k) * g.step];
        for (int i = 0; i < g.count; ++i)
        {
            d[std::ptrdiff_t(i) * g.step] = uint8_t((uint64_t(sum) * reciprocal + (1u << 23)) >> 24);
            // Slides the window on by one: with left = right = 1, after pixel 4 pixel 6 enters and
            // pixel 3 leaves. The divisor stays size at the ends, so values fade there.
            const int enter = i + right + 1, leave = i - left;
            if (enter < g.count)
                sum += s[std::ptrdiff_t(enter) * g.step];
            if (leave >= 0)
                sum -= s[std::ptrdiff_t(leave) * g.step];
        }
    }
}

// Rows of the image at once for vertical passes: a running sum per column keeps memory access linear.
void boxPassVertical(const uint8_t* src, uint8_t* dst, int width, int height, int stride, int top, int bottom)
{
    const int size = top + bottom + 1;
    const uint32_t reciprocal = uint32_t(((uint64_t(1) << 24) + size / 2) / uint64_t(size));
    // Kept per thread so later calls can reuse the storage; assign zeroes the sums for this image.
    thread_local std::vector<uint32_t> sums;
    sums.assign(size_t(width), 0);
    for (int k = 0; k <= std::min(bottom, height - 1); ++k)
    {
        const uint8_t* row = src + std::ptrdiff_t(k) * stride;
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += row[x];
    }
    for (int y = 0; y < height; ++y)
    {
        uint8_t* d = dst + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x)
            d[x] = uint8_t((uint64_t(sums[size_t(x)]) * reciprocal + (1u << 23)) >> 24);
        const int enter = y + bottom + 1, leave = y - top;
        if (enter < height)
        {
            const uint8_t* row = src + std::ptrdiff_t(enter) * stride;
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] += row[x];
        }
        if (leave >= 0)
        {
            const uint8_t* row = src + std::ptrdiff_t(leave) * stride;
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] -= row[x];
        }
    }
}

std::vector<uint32_t> gaussianKernel(float sigma, int radius)
{
    std::vector<double> w(size_t(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i)
        total += w[size_t(i + radius)] = std::exp(-double(i) * i / (2.0 * double(sigma) * sigma));
    // 16-bit fixed-point weights summing to exactly 1 << 16.
    std::vector<uint32_t> k(w.size());
    uint32_t sum = 0;
    for (size_t i = 0; i < w.size(); ++i)
        sum += k[i] = uint32_t(std::lround(w[i] / total * 65536.0));
    // Separate rounding can miss 65536 by a few units, and the centre weight absorbs the
    // difference. If sum is 65538, the unsigned subtraction wraps and the addition still takes 2
    // off.
    k[size_t(radius)] += (1u << 16) - sum;
    return k;
}

void gaussianPass(const uint8_t* src, uint8_t* dst, const Lines& g, const std::vector<uint32_t>& kernel)
{
    const int radius = int(kernel.size() / 2);
    for (int line = 0; line < g.lines; ++line)
    {
        const uint8_t* s = src + std::ptrdiff_t(line) * g.lineStep;
        uint8_t* d = dst + std::ptrdiff_t(line) * g.lineStep;
        for (int i = 0; i < g.count; ++i)
        {
            uint32_t acc = 0;
            // Weights that fall outside the line are dropped, not spread over the others.
            const int from = std::max(0, i - radius), to = std::min(g.count - 1, i + radius);
            for (int k = from; k <= to; ++k)
                acc += kernel[size_t(k - i + radius)] * s[std::ptrdiff_t(k) * g.step];
            d[std::ptrdiff_t(i) * g.step] = uint8_t((acc + (1u << 15)) >> 16);
        }
    }
}

// The three box windows (left, right) of one axis.
void boxWindows(float sigma, int windows[3][2])
{
    // Box size at which three passes come close to the Gaussian: sigma 2.5 gives floor(4.70 + 0.5)
    // = 5, hence three windows of (2, 2).
    const int d = int(std::floor(double(sigma) * 3.0 * std::sqrt(2.0 * M_PI) / 4.0 + 0.5));
    if (d % 2 == 1)
    {
        for (int i = 0; i < 3; ++i)
            windows[i][0] = windows[i][1] = d / 2;
        return;
    }
    // Even size: one box leaning left, one leaning right, then one of d + 1 centred.
    windows[0][0] = d / 2;
    // Sigma 3 gives d = 6 and windows (3, 2), (2, 3), (3, 3). The half-pixel shifts of the first
    // two cancel, so the mask stays in place.
    windows[0][1] = d / 2 - 1;
    windows[1][0] = d / 2 - 1;
    windows[1][1] = d / 2;
    windows[2][0] = windows[2][1] = d / 2;
}

// Blurs along one axis: src holds the input and receives the result; scratch is the same size.
void blurAxis(uint8_t* image, uint8_t* scratch, int width, int height, int stride, float sigma, bool horizontal)
{
    // Written as a negation so that NaN also leaves the axis unblurred.
    if (!(sigma > 0))
        return;
    const Lines lines = horizontal ? Lines { width, 1, height, stride } : Lines { height, stride, width, 1 };
    // Whole rows are copied back, padding between width and stride included, so the image must own
    // stride x height bytes.
    const size_t bytes = size_t(stride) * size_t(height);
    if (sigma < 2)
    {
        gaussianPass(image, scratch, lines, gaussianKernel(sigma, int(std::ceil(3 * sigma))));
        std::memcpy(image, scratch, bytes);
        return;
    }
    int windows[3][2];
    boxWindows(sigma, windows);
    uint8_t* from = image;
    uint8_t* to = scratch;
    for (const auto& w : windows)
    {
        if (horizontal)
            boxPass(from, to, lines, w[0], w[1]);
        else
            boxPassVertical(from, to, width, height, stride, w[0], w[1]);
        // from now points at the newest result. The copy below depends on the odd number of
        // passes: after an even number, from would be image itself.
        std::swap(from, to);
    }
    // Three passes leave the result in scratch.
    std::memcpy(image, from, bytes);
}
}

// Also covers the box passes: sigma 2.5 gives a margin of 8, while three (2, 2) windows reach 6
// pixels.
int blurMargin(float sigma) { return sigma > 0 ? int(std::ceil(3.0 * double(sigma))) : 0; }

void blurMask(uint8_t* pixels, int width, int height, int stride, float sigmaX, float sigmaY)
{
    if (width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> scratch(size_t(stride) * size_t(height));
    blurAxis(pixels, scratch.data(), width, height, stride, sigmaX, true);
    blurAxis(pixels, scratch.data(), width, height, stride, sigmaY, false);
}
