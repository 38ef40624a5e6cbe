#pragma once

// The five parameter records, in parameter-index order: "Master On/Off", "Bit Depth",
// "Dither Amount", "Auto Blanking", "Noise Shaping". Each including unit owns a
// read-only copy, built at load; std::array destroys record 4 first and record 0 last.

#include "product/ParameterIndex.h"
#include "product/TKParamSpec.h"

#include <array>
#include <cstddef>

std::array<TKParamSpec, QVNParameter::count> buildParamDefinitions();

const std::array<TKParamSpec, QVNParameter::count> paramDefinitions = buildParamDefinitions();

// Checked look-up: an index above 4 throws std::out_of_range "array::at".
const TKParamSpec& paramDefinition(std::size_t index);
