#pragma once

#include <cstdint>

// Named values of the codes in the parameter records (TKParamSpec) and the interface element
// records (TKUIElementSpec) that the processor, the editor and the controls switch on. Codes not
// named here have no behaviour of their own. The records hold them as plain numbers: they are
// the product's data, kept in the form of its tables.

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

// Sliders and range controls, number controls and indexed lists take the mouse wheel.
constexpr bool takesWheel(int32_t kind) { return kind == slider || kind == number || kind == indexedList; }
}

// unitCode: the unit of the value.
namespace TKUnitCode
{
inline constexpr int32_t none = 0;
inline constexpr int32_t onOff = 2;        // with TKTextCode::plain the indexed control's focus ring sits closer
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

// textCode: the look of the value box, and for 10 also how values print.
namespace TKTextCode
{
inline constexpr int32_t plain = 0;
inline constexpr int32_t outlined = 1;
inline constexpr int32_t filled = 2;
inline constexpr int32_t raised = 3;        // opaque with a soft dark edge; dims without a layer
inline constexpr int32_t filledWhenOn = 4;
inline constexpr int32_t bare = 5;          // no value shape and no focus ring outset
inline constexpr int32_t switchFace = 7;    // a toggle draws an on/off switch, not its choices
inline constexpr int32_t shaded = 8;
inline constexpr int32_t textOnly = 9;
// A zero prints as "0" and the unit is dropped after texts longer than one character; a slider's
// grabbed thumb grows into a badge that carries the value text.
inline constexpr int32_t compact = 10;
inline constexpr int32_t valueLine = 11; // no thumb: the value text with a line
}

// hostKind: how the host sees the parameter; values not named here act as continuous.
namespace TKHostKind
{
inline constexpr int32_t continuous = 0; // only this one lets a double click reset the value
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

// Keyboard focus skips these while the advanced pane is closed.
constexpr bool inAdvancedPane(int32_t placement) { return placement == advanced || placement == advancedAlt; }
}

// valueMode 1 marks a momentary parameter: the DSP also gets the previous value, the control is
// not lockable, the indexed control has no typed entry and returns to its default when released,
// and the control takes no part in group copying.
namespace TKValueMode
{
inline constexpr int32_t momentary = 1;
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
inline constexpr int32_t fixedValue = 0;
inline constexpr int32_t fixedAndHidden = 2; // the host is also told to hide the parameter
}

// TKUIElementSpec::placement: where the interface element sits.
namespace TKElementPlacement
{
inline constexpr int32_t mainArea = 0;
inline constexpr int32_t sidebar = 1;
inline constexpr int32_t advancedPane = 4; // moves with the pane's offset
}
