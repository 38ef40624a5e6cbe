/*
 * Blends two colours by converting both to hue, saturation and lightness, interpolating there and
 * converting back, while alpha is blended directly. Before the interpolation the two hues are
 * adjusted, for grey ends and for the wrap at 360 degrees. A separate helper packs a float colour
 * into 32 bits.
 */
#include "ui/sketch/QVNColourMix.h"

#include <algorithm>
#include <cmath>

namespace
{
struct HSL
{
    // h is in degrees; s and l run from 0 to 1 for channels in that range.
    float h = 0, s = 0, l = 0;
};

HSL toHSL(const SkColor4f& c)
{
    const float mx = std::max({ c.fR, c.fG, c.fB }), mn = std::min({ c.fR, c.fG, c.fB });
    const float chroma = mx - mn;
    HSL out;
    out.l = (mx + mn) / 2;
    // A grey has no hue, and the divisions by chroma below would be by zero, so h and s stay 0.
    if (chroma == 0)
        return out;
    float h = 0;
    if (mx == c.fR)
        h = std::fmod((c.fG - c.fB) / chroma, 6.0f);
    else if (mx == c.fG)
        h = (c.fB - c.fR) / chroma + 2;
    else
        h = (c.fR - c.fG) / chroma + 4;
    h *= 60;
    // fmod keeps the sign, so a red with more blue than green comes out negative: -30 becomes 330.
    if (h < 0)
        h += 360;
    out.h = h;
    out.s = chroma / (1 - std::fabs(2 * out.l - 1));
    return out;
}

SkColor4f fromHSL(const HSL& x, float alpha)
{
    const float c = (1 - std::fabs(2 * x.l - 1)) * x.s;
    // 360 lies outside the six sectors below and would come out grey. A tiny negative hue plus 360
    // can round to it.
    const float h = x.h == 360.0f ? 0.0f : x.h;
    const float xx = c * (1 - std::fabs(std::fmod(h / 60, 2.0f) - 1));
    const float m = x.l - c / 2;
    float r = 0, g = 0, b = 0;
    if (h >= 0 && h < 60)
        r = c, g = xx;
    else if (h >= 60 && h < 120)
        r = xx, g = c;
    else if (h >= 120 && h < 180)
        g = c, b = xx;
    else if (h >= 180 && h < 240)
        g = xx, b = c;
    else if (h >= 240 && h < 300)
        r = xx, b = c;
    else if (h >= 300 && h < 360)
        r = c, b = xx;
    else
        return { m, m, m, alpha };
    return { r + m, g + m, b + m, alpha };
}

uint8_t byteOf(float v) { return static_cast<uint8_t>(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f)); }
}

SkColor4f mixColoursHSL(const SkColor4f& a, const SkColor4f& b, float t)
{
    HSL x = toHSL(a), y = toHSL(b);
    if (x.s == 0 && y.s != 0)
        x.h = y.h;
    else if (y.s == 0 && x.s != 0)
        y.h = x.h;
    else if (x.s == 0 && y.s == 0)
        x.h = y.h;

    HSL mixed;
    if (std::fabs(x.h - y.h) > 180)
    {
        // For 350 and 10 degrees, the 10 becomes 370, so halfway is 360, which fmod turns into 0
        // instead of the 180 of a plain average.
        if (x.h < y.h)
            x.h += 360;
        else
            y.h += 360;
        mixed.h = std::fmod(x.h * (1 - t) + y.h * t, 360.0f);
    }
    else
        mixed.h = x.h * (1 - t) + y.h * t;
    mixed.s = x.s * (1 - t) + y.s * t;
    mixed.l = x.l * (1 - t) + y.l * t;
    return fromHSL(mixed, a.fA * (1 - t) + b.fA * t);
}

SkColor toARGB(const SkColor4f& c) { return SkColorSetARGB(byteOf(c.fA), byteOf(c.fR), byteOf(c.fG), byteOf(c.fB)); }
