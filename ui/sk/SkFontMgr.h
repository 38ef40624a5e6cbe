#pragma once

#include "ui/sk/SkFontStyle.h"
#include "ui/sk/SkFontTypes.h"
#include "ui/sk/SkRefCnt.h"
#include "ui/sk/SkTypeface.h"

// Finds typefaces by family name and by code point. The default manager asks fontconfig; it
// answers the same typeface object for the same file and face each time.
class SkFontMgr : public SkRefCnt
{
public:
    static sk_sp<SkFontMgr> RefDefault();

    // Null when no face of that family exists.
    virtual sk_sp<SkTypeface> matchFamilyStyle(const char familyName[], const SkFontStyle& style) const = 0;
    // A face that has a glyph for character, preferring familyName; null when none has one.
    virtual sk_sp<SkTypeface> matchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                        const char* bcp47[], int bcp47Count,
                                                        SkUnichar character) const = 0;
    // The family's face, else the default face.
    sk_sp<SkTypeface> legacyMakeTypeface(const char familyName[], SkFontStyle style) const;
};
