#pragma once

#include <array>
#include <cstdint>

// The word length in bits that each "Bit Depth" choice keeps, by plain value: 0 "8 Bit" to 5 "32 Bit", then
// 6 "Pass Thru", which keeps every bit. The DSP requantises to it and the sketch splits the Bit Scopes' rows
// at it.
inline constexpr std::array<int32_t, 7> wordLengthOfBitDepth { 8, 12, 16, 20, 24, 32, 32 };
