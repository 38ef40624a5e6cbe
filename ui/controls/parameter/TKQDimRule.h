#pragma once

// Which parameters dim a control. Under the record's rule 0 any parameter that disables the control
// dims it; under rule 1 its own flag or an overriding parameter dims it, and otherwise only every
// linked parameter together does.

#include "product/ParameterIndex.h"
#include "product/TKParamSpec.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>

using TKQLinkedParameters = std::map<uint32_t, bool>;

// Rule 1 only (empty otherwise): every other parameter that can disable this one and is not an
// overriding one, each marked true.
TKQLinkedParameters linkedParametersFor(const TKParamSpec& definition, const std::array<TKParamSpec, QVNParameter::count>& all);

// disabledBy[i]: parameter i's current value disables the control (the control's own index: its
// parameter is inactive).
bool isDimmed(const TKParamSpec& definition, const std::array<bool, QVNParameter::count>& disabledBy, const TKQLinkedParameters& linked);
