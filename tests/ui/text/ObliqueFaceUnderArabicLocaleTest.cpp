// The slanted kinds under an Arabic-speaking user's locale. fontconfig reads the locale from the environment
// once per process, so this program sets it before anything asks fontconfig (after the test sandbox, which
// pins the language to English for every other program).
#include "ui/sk/SkFont.h"
#include "ui/sk/SkPath.h"
#include "ui/text/TKQFontKinds.h"
#include "ui/text/TKQTextStyle.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
__attribute__((constructor(102))) void enterArabicLocale()
{
    ::unsetenv("FC_LANG");
    ::setenv("LC_ALL", "ar_EG.UTF-8", 1);
    ::setenv("LANG", "ar_EG.UTF-8", 1);
}

bool fontconfigDefaultLanguagesInclude(const char* language)
{
    FcStrSet* languages = FcGetDefaultLangs();
    const bool found = FcStrSetMember(languages, reinterpret_cast<const FcChar8*>(language)) == FcTrue;
    FcStrSetDestroy(languages);
    return found;
}

// The bounds of a leaning "I" are wider than those of an upright one.
float stemWidth(const sk_sp<SkTypeface>& face)
{
    SkPath path;
    SkFont(face, 100).getPath(face->unicharToGlyph('I'), &path);
    return path.getBounds().width();
}
} // namespace

TEST(ObliqueFaceUnderArabicLocale, SlantedKindsStillLean)
{
    ASSERT_TRUE(fontconfigDefaultLanguagesInclude("ar")) << "the process is not under the Arabic locale";

    const sk_sp<SkTypeface> oblique = defaultObliqueFace();
    ASSERT_TRUE(oblique) << "no oblique face of the default family under the Arabic locale";
    EXPECT_GT(stemWidth(oblique), stemWidth(SkTypeface::MakeDefault()) + 10);
    for (TKQFontKind kind : { TKQFontKind::textItalic, TKQFontKind::textNarrowest })
    {
        const TKQTextStyle style(kind, 0xff000000, TKQTextAlign::left, 0, 0, 12);
        EXPECT_EQ(style.font.refTypefaceOrDefault(), oblique) << static_cast<uint32_t>(kind);
    }
}
