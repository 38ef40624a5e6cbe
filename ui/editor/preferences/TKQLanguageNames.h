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

// The locale variables that name the user's language, in the order that decides (null when unset).
struct LocaleVariables
{
    const char* all = nullptr;      // LC_ALL
    const char* messages = nullptr; // LC_MESSAGES
    const char* lang = nullptr;     // LANG

    static LocaleVariables fromEnvironment();
};

// The user's language as a host code: the first locale variable that is set and not empty, without
// its codeset and modifier, '_' written as '-' ("fr_FR.UTF-8" gives "fr-FR", "zh_TW" gives "zh-TW");
// empty when none is set.
std::string localeHostCode(const LocaleVariables& locale);

// The code the shown language is derived from. No Linux plug-in format reports the host's language,
// so while the processor's code is still the "en" it starts with, the user's locale stands in for it.
std::string hostCodeOrLocale(const std::string& hostCode, const LocaleVariables& locale);
} // namespace TKQLanguage
