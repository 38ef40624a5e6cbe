#pragma once

// Only the modes the drawing code uses. Under an anti-aliased edge or clip of coverage m, kSrc gives
// src m + dst (1 - m) and kClear dst (1 - m).
enum class SkBlendMode
{
    kClear,
    kSrc,
    kSrcOver = 3,
};
