#pragma once

#include <cstdint>

// Named values of the codes in the parameter records (TKParamSpec) that the processor, the
// editor and the controls switch on. Codes not named here have no behaviour of their own.

// controlKind: the control the editor builds.
namespace TKControlKind
{
inline constexpr int32_t slider = 0;        // a range control when the record has a lower partner
inline constexpr int32_t indexedSwitch = 1; // indexed; with a single choice it prints "On" or "Off"
inline constexpr int32_t indexedPlain = 2;  // indexed, without step arrows
inline constexpr int32_t indexed = 3;       // indexed, with step arrows at both ends
inline constexpr int32_t number = 6;
inline constexpr int32_t toggle = 7;         // draws its choices
inline constexpr int32_t steppingToggle = 8; // arrow keys step down and up
inline constexpr int32_t blank = 11;
inline constexpr int32_t sketch = 12;
inline constexpr int32_t indexedList = 13; // indexed, with step arrows and the text indented
}

// unitCode: the unit of the value.
namespace TKUnitCode
{
inline constexpr int32_t hertz = 5;        // kilohertz from 1000 on with unitScaling kilohertz
inline constexpr int32_t rate = 6;         // drag scaling by referenceValue / minValue
inline constexpr int32_t milliseconds = 8; // seconds from 1000 on
inline constexpr int32_t ratio = 10;       // typed as digits, a slash, digits
inline constexpr int32_t seconds = 13;     // typed tempo-relative like milliseconds
}

// unitScaling: how numbers print.
namespace TKUnitScaling
{
inline constexpr int32_t kilohertz = 1;        // with unitCode hertz
inline constexpr int32_t decimalsFromStep = 7; // as many decimals as the value grid's step needs
}

// textCode: 10 prints a zero as "0" and drops the unit after texts longer than one character.
namespace TKTextCode
{
inline constexpr int32_t compact = 10;
}

// hostKind: how the host sees the parameter; any other value is continuous and automatable.
namespace TKHostKind
{
inline constexpr int32_t discrete = 1;
inline constexpr int32_t notAutomatable = 2;
}

// placement: the editor container that receives the control.
namespace TKPlacement
{
inline constexpr int32_t mainPanel = 0;
inline constexpr int32_t sidebar = 1;
inline constexpr int32_t advanced = 2;
inline constexpr int32_t advancedAlt = 3;
inline constexpr int32_t extraContainer = 4; // the container numbered containerIndex
inline constexpr int32_t bottomBar = 5;
}

// valueMode 1: the DSP also gets the previous value, the indexed control its other entry mode,
// and the control takes no part in group copying.
namespace TKValueMode
{
inline constexpr int32_t withPrevious = 1;
}

// disableMode: how a control combines the parameters that can disable it.
namespace TKDisableMode
{
inline constexpr int32_t anyDisabler = 0;
inline constexpr int32_t enablers = 1;
}

// LayoutOverride::mode: these set the value; any other mode resets the parameter to its default.
namespace TKLayoutOverrideMode
{
inline constexpr int32_t setValue = 0;
inline constexpr int32_t setValueAlt = 2;
}
