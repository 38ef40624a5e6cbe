/*
 * Converts languages to codes and names, and host or locale codes to languages. hostCodeOrLocale
 * settles which code counts, taking one from localeHostCode if the host gave only "en".
 * languageToShow then lets an explicit preference win, asks languageForHostCode otherwise, and
 * limits the result to the offered languages.
 */
#include "ui/editor/preferences/TKQLanguageNames.h"

#include "product/ProductDefinition.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace TKQLanguage
{
namespace
{
// Indexed by Language, so the order must match the enumeration. LanguagePref stores these names,
// so a renamed entry would no longer be recognised in existing preferences.
constexpr std::array<const char*, 13> englishNames { "English", "Korean", "Japanese", "Portuguese",
                                                     "French", "Italian", "Spanish", "Arabic",
                                                     "ChineseSimplified", "ChineseTraditional", "Asemic",
                                                     "Hebrew", "None" };

bool beginsWith(const std::string& text, const char* prefix)
{
    // Starting rfind at position 0 tests only the beginning and never searches the rest of the
    // text.
    return text.rfind(prefix, 0) == 0;
}

bool isTraditionalChineseCode(const std::string& hostCode)
{
    return beginsWith(hostCode, traditionalChineseHostCode) || beginsWith(hostCode, "zh-TW")
           || beginsWith(hostCode, "zh-HK");
}
} // namespace

std::string getLanguageCode(Language language)
{
    return language >= English && language <= None ? code(language) : "";
}

std::string getLanguageName(Language language)
{
    return language >= English && language <= None ? englishNames[static_cast<size_t>(language)] : "";
}

Language languageForHostCode(const std::string& hostCode)
{
    static const std::array<std::pair<const char*, Language>, 9> twoLetterRules {
        { { "en", English },
          { "ko", Korean },
          { "ja", Japanese },
          { "pt", Portuguese },
          { "fr", French },
          { "it", Italian },
          { "es", Spanish },
          { "ar", Arabic },
          { "he", Hebrew } }
    };
    // Regional codes match through their prefix: "fr-CA" gives French.
    for (const auto& [prefix, language] : twoLetterRules)
        if (beginsWith(hostCode, prefix))
            return language;
    if (hostCode == "zh-CHS")
        return ChineseSimplified;
    // Has to precede the plain "zh" test below, which would also match "zh-TW" and make it
    // Simplified.
    if (isTraditionalChineseCode(hostCode))
        return ChineseTraditional;
    if (beginsWith(hostCode, "zh"))
        return ChineseSimplified;
    return English;
}

LocaleVariables LocaleVariables::fromEnvironment()
{
    return { std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG") };
}

std::string localeHostCode(const LocaleVariables& locale)
{
    for (const char* value : { locale.all, locale.messages, locale.lang })
    {
        if (value == nullptr || *value == '\0')
            continue;
        // Cuts at the first "." or "@", or takes the whole value if it has neither. "C.UTF-8"
        // becomes "C", which languageForHostCode turns into English.
        std::string code(value, std::strcspn(value, ".@"));
        std::replace(code.begin(), code.end(), '_', '-');
        return code;
    }
    return {};
}

std::string hostCodeOrLocale(const std::string& hostCode, const LocaleVariables& locale)
{
    // Only the bare "en" is replaced; a code such as "en-US" is kept as the host's own.
    if (hostCode != "en")
        return hostCode;
    const std::string fromLocale = localeHostCode(locale);
    return fromLocale.empty() ? hostCode : fromLocale;
}

Language languageToShow(Language preference, const std::string& hostCode)
{
    const Language wanted = preference == None ? languageForHostCode(hostCode) : preference;
    const bool offered = std::find(offeredLanguages.begin(), offeredLanguages.end(), wanted) != offeredLanguages.end();
    return offered ? wanted : English;
}
} // namespace TKQLanguage
