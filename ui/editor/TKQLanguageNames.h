#pragma once

#include "product/TKQLanguage.h"

#include <string>

namespace TKQLanguage
{
// The code under which the drawing data keys a language; "" outside the enumeration.
std::string getLanguageCode(Language language);
// The English name, the form in which the Language preference is stored; "" outside the enumeration.
std::string getLanguageName(Language language);

// The host code that selects Traditional Chinese exactly; codes that begin "zh-Hant", "zh-TW" or "zh-HK"
// select it as well.
inline constexpr const char* traditionalChineseHostCode = "zh-Hant";

// The language a host language code asks for (case-sensitive prefixes; English when nothing matches).
Language languageForHostCode(const std::string& hostCode);

// The language the editor shows: the preference, or the host's language when the preference is None,
// limited to the languages the product offers (English otherwise).
Language languageToShow(Language preference, const std::string& hostCode);
} // namespace TKQLanguage
