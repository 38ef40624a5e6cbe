#include "product/TKControlType.h"

TKControlType controlTypeFor(const TKParamSpec& record)
{
    switch (record.controlKind)
    {
    case 0: return record.lowerPartner >= 0 ? TKControlType::Range : TKControlType::Slider;
    case 1:
    case 2:
    case 3:
    case 13: return TKControlType::Indexed;
    case 6: return TKControlType::Number;
    case 7:
    case 8: return TKControlType::Toggle;
    case 11: return TKControlType::Blank;
    case 12: return TKControlType::Sketch;
    default: return TKControlType::None;
    }
}
