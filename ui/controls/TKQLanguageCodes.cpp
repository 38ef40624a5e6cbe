/*
 * Maps an interface language index to its code by table position; the range check keeps a negative
 * or too large index from reading outside it.
 */
#include "ui/controls/TKQLanguageCodes.h"

#include <iterator>

const char* languageCodeFor(int languageIndex)
{
    static const char* const codes[] = {"en", "ko", "ja",      "pt",      "fr",  "it",  "es",
                                        "ar", "zh-Hans", "zh-Hant", "zxx", "he", "none"};
    if (languageIndex < 0 || languageIndex >= static_cast<int>(std::size(codes)))
        return "";
    return codes[languageIndex];
}
