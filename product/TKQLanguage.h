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
} // namespace TKQLanguage
