/*
 * Selects how source pixels are sampled; the default is nearest.
 */
#pragma once

enum class SkFilterMode
{
    kNearest,
    kLinear,
};

struct SkSamplingOptions
{
    SkSamplingOptions() = default;
    explicit SkSamplingOptions(SkFilterMode mode) : filter(mode) {}

    SkFilterMode filter = SkFilterMode::kNearest;
};
