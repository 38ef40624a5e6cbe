#pragma once

#include "ui/sk/SkFontMgr.h"
#include "ui/sk/SkString.h"

#include <map>
#include <mutex>
#include <string>

namespace skia::textlayout
{
// Typefaces registered under family names of our own choosing.
class TypefaceFontProvider : public SkFontMgr
{
public:
    // Registers under alias (or the face's own family name when alias is empty); a null face is
    // not registered. Returns the number of faces registered under that name (0 or 1).
    size_t registerTypeface(sk_sp<SkTypeface> typeface, const SkString& alias = SkString());

    sk_sp<SkTypeface> matchFamilyStyle(const char familyName[], const SkFontStyle& style) const override;
    // Registered faces only: the first registered face with the character.
    sk_sp<SkTypeface> matchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style, const char* bcp47[],
                                                int bcp47Count, SkUnichar character) const override;
    int countFamilies() const;

private:
    mutable std::mutex mutex;
    std::map<std::string, sk_sp<SkTypeface>> families;
};
} // namespace skia::textlayout
