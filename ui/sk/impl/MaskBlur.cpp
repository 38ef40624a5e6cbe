#include "ui/sk/impl/MaskBlur.h"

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

// Division by the window size as a 24-bit fixed-point multiply, rounded.
uint32_t reciprocalOf(int size) { return uint32_t(((uint64_t(1) << 24) + uint64_t(size) / 2) / uint64_t(size)); }
uint8_t meanOf(uint32_t sum, uint32_t reciprocal) { return uint8_t((uint64_t(sum) * reciprocal + (1u << 23)) >> 24); }

// dst[i] = mean of src[i - left .. i + right], rounded; pixels outside count as 0. The line is walked in
// three stretches (window entering, inside, leaving) so the inner loop has no bounds tests.
void boxPass(const uint8_t* src, uint8_t* dst, const Lines& g, int left, int right)
{
    const uint32_t reciprocal = reciprocalOf(left + right + 1);
    const std::ptrdiff_t step = g.step;
    const int n = g.count;
    // i in [0, a): nothing leaves; [a, b): both enter and leave; [b, n): nothing enters.
    const int a = std::min(n, left), b = std::max(a, n - right - 1);
    for (int line = 0; line < g.lines; ++line)
    {
        const uint8_t* s = src + std::ptrdiff_t(line) * g.lineStep;
        uint8_t* d = dst + std::ptrdiff_t(line) * g.lineStep;
        uint32_t sum = 0;
        for (int k = 0; k <= std::min(right, n - 1); ++k)
            sum += s[k * step];
        int i = 0;
        for (; i < a; ++i)
        {
            d[i * step] = meanOf(sum, reciprocal);
            if (i + right + 1 < n)
                sum += s[(i + right + 1) * step];
        }
        for (; i < b; ++i)
        {
            d[i * step] = meanOf(sum, reciprocal);
            sum += s[(i + right + 1) * step];
            sum -= s[(i - left) * step];
        }
        for (; i < n; ++i)
        {
            d[i * step] = meanOf(sum, reciprocal);
            if (i + right + 1 < n)
                sum += s[(i + right + 1) * step];
            if (i - left >= 0)
                sum -= s[(i - left) * step];
        }
    }
}

// Rows of the image at once for vertical passes: a running sum per column keeps memory access linear.
void boxPassVertical(const uint8_t* src, uint8_t* dst, int width, int height, int stride, int top, int bottom)
{
    const uint32_t reciprocal = reciprocalOf(top + bottom + 1);
    thread_local std::vector<uint32_t> sums;
    sums.assign(size_t(width), 0);
    uint32_t* const sum = sums.data();
    for (int k = 0; k <= std::min(bottom, height - 1); ++k)
    {
        const uint8_t* row = src + std::ptrdiff_t(k) * stride;
        for (int x = 0; x < width; ++x)
            sum[x] += row[x];
    }
    for (int y = 0; y < height; ++y)
    {
        uint8_t* d = dst + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x)
            d[x] = meanOf(sum[x], reciprocal);
        const int enter = y + bottom + 1, leave = y - top;
        if (enter < height)
        {
            const uint8_t* row = src + std::ptrdiff_t(enter) * stride;
            for (int x = 0; x < width; ++x)
                sum[x] += row[x];
        }
        if (leave >= 0)
        {
            const uint8_t* row = src + std::ptrdiff_t(leave) * stride;
            for (int x = 0; x < width; ++x)
                sum[x] -= row[x];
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
    const int d = int(std::floor(double(sigma) * 3.0 * std::sqrt(2.0 * M_PI) / 4.0 + 0.5));
    if (d % 2 == 1)
    {
        for (int i = 0; i < 3; ++i)
            windows[i][0] = windows[i][1] = d / 2;
        return;
    }
    // Even size: one box leaning left, one leaning right, then one of d + 1 centred.
    windows[0][0] = d / 2;
    windows[0][1] = d / 2 - 1;
    windows[1][0] = d / 2 - 1;
    windows[1][1] = d / 2;
    windows[2][0] = windows[2][1] = d / 2;
}

// Blurs along one axis from buffers[current] into the other buffer(s); returns the buffer holding the
// result. Passes ping-pong between the image and the scratch buffer, so nothing is copied between them.
int blurAxis(uint8_t* const buffers[2], int current, int width, int height, int stride, float sigma, bool horizontal)
{
    if (!(sigma > 0))
        return current;
    const Lines lines = horizontal ? Lines { width, 1, height, stride } : Lines { height, stride, width, 1 };
    if (sigma < 2)
    {
        gaussianPass(buffers[current], buffers[current ^ 1], lines, gaussianKernel(sigma, int(std::ceil(3 * sigma))));
        return current ^ 1;
    }
    int windows[3][2];
    boxWindows(sigma, windows);
    for (const auto& w : windows)
    {
        if (horizontal)
            boxPass(buffers[current], buffers[current ^ 1], lines, w[0], w[1]);
        else
            boxPassVertical(buffers[current], buffers[current ^ 1], width, height, stride, w[0], w[1]);
        current ^= 1;
    }
    return current;
}
}

int blurMargin(float sigma) { return sigma > 0 ? int(std::ceil(3.0 * double(sigma))) : 0; }

void blurMask(uint8_t* pixels, int width, int height, int stride, float sigmaX, float sigmaY)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t bytes = size_t(stride) * size_t(height);
    // Kept per thread: repeated blurs of one size allocate once.
    thread_local std::vector<uint8_t> scratch;
    if (scratch.size() < bytes)
        scratch.resize(bytes);
    uint8_t* const buffers[2] = { pixels, scratch.data() };
    int current = blurAxis(buffers, 0, width, height, stride, sigmaX, true);
    current = blurAxis(buffers, current, width, height, stride, sigmaY, false);
    if (current != 0)
        std::memcpy(pixels, scratch.data(), bytes);
}
