/*
 * Finds a typeface for a list of family names and keeps a registry of typefaces by name. For each
 * family, findTypeface asks the asset manager and then the default manager before it goes on to
 * the next family, and it ends at the default typeface. The provider's methods reach the shared
 * map under one mutex.
 */
#include "ui/sk/textlayout/FontCollection.h"
#include "ui/sk/textlayout/TypefaceFontProvider.h"

namespace skia::textlayout
{
sk_sp<SkTypeface> FontCollection::findTypeface(const std::vector<SkString>& families, SkFontStyle style) const
{
    for (const SkString& family : families)
    {
        for (const sk_sp<SkFontMgr>& manager : { assetManager, defaultManager })
            if (manager)
                if (sk_sp<SkTypeface> face = manager->matchFamilyStyle(family.c_str(), style))
                    return face;
    }
    return SkTypeface::MakeDefault();
}

size_t TypefaceFontProvider::registerTypeface(sk_sp<SkTypeface> typeface, const SkString& alias)
{
    if (!typeface)
        return 0;
    SkString name = alias;
    if (name.isEmpty())
        typeface->getFamilyName(&name);
    std::lock_guard<std::mutex> lock(mutex);
    // Registering a name again replaces the face it had.
    families[name.str()] = std::move(typeface);
    return 1;
}

sk_sp<SkTypeface> TypefaceFontProvider::matchFamilyStyle(const char familyName[], const SkFontStyle&) const
{
    if (familyName == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = families.find(familyName);
    // The style plays no part, as one name holds one face.
    return found == families.end() ? nullptr : found->second;
}

sk_sp<SkTypeface> TypefaceFontProvider::matchFamilyStyleCharacter(const char[], const SkFontStyle&, const char*[], int,
                                                                  SkUnichar character) const
{
    std::lock_guard<std::mutex> lock(mutex);
    // The first face in map order that has the character wins.
    for (const auto& [name, face] : families)
        if (face->unicharToGlyph(character) != 0)
            return face;
    return nullptr;
}

int TypefaceFontProvider::countFamilies() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(families.size());
}
} // namespace skia::textlayout
