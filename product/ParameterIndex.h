#pragma once

// The parameter indices, the same in every table of the product: the DSP table, the parameter
// records, the host parameters, the state and the presets.
namespace QVNParameter
{
enum Index : unsigned
{
    power = 0,        // "Master On/Off"
    bitDepth = 1,     // "Bit Depth"
    ditherAmount = 2, // "Dither Amount"
    autoBlanking = 3, // "Auto Blanking"
    noiseShaping = 4, // "Noise Shaping"
};

inline constexpr unsigned count = 5;
}
