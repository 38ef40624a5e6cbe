#pragma once

#include <cstdint>

// Interface languages. The values are stored in preferences and the product's
// language lists, so they never change. The editor adds the codes and names.
namespace TKQLanguage
{
enum Language : int32_t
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

// The code under which the drawing and the translated texts key a language; "" for any other index.
inline const char* code(int language)
{
    constexpr const char* codes[] = { "en", "ko", "ja", "pt", "fr", "it", "es",
                                      "ar", "zh-Hans", "zh-Hant", "zxx", "he", "none" };
    return language >= 0 && language < static_cast<int>(sizeof(codes) / sizeof(codes[0])) ? codes[language] : "";
}
} // namespace TKQLanguage
