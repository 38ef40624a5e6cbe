#pragma once

#include <array>

// Interface languages. The values are stored in preferences and the product's
// language lists, so they never change.
struct TKQLanguage
{
    enum Language : int
    {
        English = 0,
        Korean = 1,
        Japanese = 2,
        Portuguese = 3,
        French = 4,
        Italian = 5,
        Spanish = 6,
        Arabic = 7,
        ChineseSimplified = 8,
        ChineseTraditional = 9,
        Asemic = 10,
        Hebrew = 11,
        None = 12,
    };

    // Language codes, indexed by Language; translated texts are keyed by them.
    static constexpr std::array<const char*, 13> codes{
        "en", "ko", "ja", "pt", "fr", "it", "es", "ar", "zh-Hans", "zh-Hant", "zxx", "he", "none"};
};
