#pragma once

#include "product/ParameterIndex.h"

#include <array>
#include <string>

// The stored form of the parameter locks: a compact JSON object {"0":false,...,"4":false}, true
// for a parameter that a preset load leaves alone.
namespace TKQParameterLockJson
{
std::string write(const std::array<bool, QVNParameter::count>& locks);

// Never throws. Reading stops at the first of "0".."4" that is missing or not a boolean; that
// flag and the later ones are false.
std::array<bool, QVNParameter::count> read(const std::string& text);
} // namespace TKQParameterLockJson
