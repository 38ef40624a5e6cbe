/*
 * Chooses the control class from a record's controlKind alone, except that a slider also depends
 * on its partner.
 */
#include "product/TKControlType.h"

#include "product/TKParamCodes.h"

TKControlType controlTypeFor(const TKParamSpec& record)
{
    switch (record.controlKind)
    {
    // Parameter 0 is a valid partner, so the test is >= 0; the default of -1 gives a plain slider.
    case TKControlKind::slider: return record.lowerPartner >= 0 ? TKControlType::Range : TKControlType::Slider;
    case TKControlKind::indexedSwitch:
    case TKControlKind::indexedPlain:
    case TKControlKind::indexed:
    case TKControlKind::indexedList: return TKControlType::Indexed;
    case TKControlKind::number: return TKControlType::Number;
    case TKControlKind::toggle:
    case TKControlKind::steppingToggle: return TKControlType::Toggle;
    case TKControlKind::blank: return TKControlType::Blank;
    case TKControlKind::sketch: return TKControlType::Sketch;
    default: return TKControlType::None;
    }
}
