/*
 * Tells whether a character forces a new line by itself, going by its line-breaking class in ICU's
 * data.
 */
#include "ui/sk/SkUnicode.h"

#include <unicode/uchar.h>

namespace SkUnicode
{
bool isHardBreak(SkUnichar c)
{
    switch (u_getIntPropertyValue(UChar32(c), UCHAR_LINE_BREAK))
    {
    case U_LB_MANDATORY_BREAK:
    case U_LB_CARRIAGE_RETURN:
    case U_LB_LINE_FEED:
    case U_LB_NEXT_LINE: return true;
    default: return false;
    }
}
} // namespace SkUnicode
