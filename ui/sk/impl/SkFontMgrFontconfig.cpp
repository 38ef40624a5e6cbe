// The default font manager: fontconfig finds the files, each file's face is opened once.
#include "ui/sk/SkFontMgr.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <utility>

namespace
{
// OpenType and fontconfig number weights differently: 400 becomes fontconfig's regular, 80.
int fontconfigWeight(int weight) { return FcWeightFromOpenType(weight); }

int fontconfigWidth(int width)
{
    static const int widths[] = { FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                                  FC_WIDTH_SEMICONDENSED, FC_WIDTH_NORMAL, FC_WIDTH_SEMIEXPANDED,
                                  FC_WIDTH_EXPANDED, FC_WIDTH_EXTRAEXPANDED, FC_WIDTH_ULTRAEXPANDED };
    // Widths run from 1 to 9 and the table from 0 to 8, so 5 picks FC_WIDTH_NORMAL. Values outside
    // are clamped: 0 counts as 1 and 12 as 9.
    return widths[std::clamp(width, 1, 9) - 1];
}

// Builds the query for a family and style. The caller owns the returned pattern and must destroy
// it.
FcPattern* patternFor(const char* family, const SkFontStyle& style)
{
    FcPattern* pattern = FcPatternCreate();
    // Without a family the name is left out, and the configuration's defaults decide.
    if (family != nullptr && *family != '\0')
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, fontconfigWeight(style.weight()));
    FcPatternAddInteger(pattern, FC_WIDTH, fontconfigWidth(style.width()));
    FcPatternAddInteger(pattern, FC_SLANT, style.slant() == SkFontStyle::kUpright_Slant ? FC_SLANT_ROMAN : style.slant() == SkFontStyle::kItalic_Slant ? FC_SLANT_ITALIC
                                                                                                                                                       : FC_SLANT_OBLIQUE);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig expects both substitutions before a match or sort: first the user's and system's
    // rules, then defaults for what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// A font can list several family names, for example one per language, so they are tried in turn
// until the index runs out. Case is ignored. The strings belong to the pattern and are not freed
// here.
bool hasFamily(FcPattern* font, const char* family)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0)
            return true;
    return false;
}

// Answers font queries from its caches and goes to fontconfig on a miss. The lookups are const, so
// the caches and their mutex are mutable. Neither lookup holds the mutex while it calls faceOf,
// which locks it itself; std::mutex is not recursive, so calling faceOf under the lock would
// deadlock.
class FontconfigFontMgr final : public SkFontMgr
{
public:
    sk_sp<SkTypeface> matchFamilyStyle(const char familyName[], const SkFontStyle& style) const override
    {
        if (familyName == nullptr || *familyName == '\0')
            return SkTypeface::MakeDefault();
        // Asked for with every paragraph built, so the answer (found or not) is kept.
        const std::string key = std::string(familyName) + '\n' + std::to_string(style.weight()) + ' '
                                + std::to_string(style.width()) + ' ' + std::to_string(int(style.slant()));
        {
            // The block ends the lock before the slow fontconfig work and before faceOf.
            std::lock_guard<std::mutex> lock(mutex);
            if (auto found = familyMatches.find(key); found != familyMatches.end())
                return found->second;
        }
        FcPattern* pattern = patternFor(familyName, style);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        sk_sp<SkTypeface> face;
        // fontconfig always answers with something; only a face of the asked family counts.
        if (match != nullptr && hasFamily(match, familyName))
            face = faceOf(match);
        // The match is a pattern of its own, separate from the query, so both are destroyed, and
        // only after faceOf has read the file name.
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        std::lock_guard<std::mutex> lock(mutex);
        // If another thread stored the same key meanwhile, emplace keeps that entry. A null face
        // is stored too, which spares repeated searches for a family that is not installed.
        familyMatches.emplace(key, face);
        return face;
    }

    // Finds a face that can show the character, preferring the family, style and languages given;
    // null if none can.
    sk_sp<SkTypeface> matchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style, const char* bcp47[],
                                                int bcp47Count, SkUnichar character) const override
    {
        bool emoji = false;
        for (int i = 0; i < bcp47Count && bcp47 != nullptr; ++i)
            emoji = emoji || (bcp47[i] != nullptr && strcasecmp(bcp47[i], "und-Zsye") == 0);
        // The emoji flag is part of the key because the same character may resolve to a different
        // face when colour is asked for.
        const std::string key = std::string(familyName ? familyName : "") + '\n' + std::to_string(character) + '\n'
                                + std::to_string(style.weight()) + ' ' + std::to_string(style.width()) + ' '
                                + std::to_string(int(style.slant())) + (emoji ? "\nemoji" : "");
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (auto found = fallbacks.find(key); found != fallbacks.end())
                return found->second;
        }
        FcPattern* pattern = patternFor(familyName, style);
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, FcChar32(character));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        // Added from last to first, so of the given tags the last one ranks highest: for {"en",
        // "ja"}, "ja" goes in before "en".
        for (int i = bcp47Count - 1; i >= 0 && bcp47 != nullptr; --i)
            if (bcp47[i] != nullptr)
                FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(bcp47[i]));
        // The language "und-Zsye" (the emoji script) asks for emoji pictures: faces with colour glyphs rank first.
        if (emoji)
            FcPatternAddBool(pattern, FC_COLOR, FcTrue);
        FcResult result = FcResultNoMatch;
        FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        sk_sp<SkTypeface> face;
        // The set is sorted best first, so the search stops at the first face that passes both
        // tests.
        for (int i = 0; sorted != nullptr && i < sorted->nfont && !face; ++i)
        {
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch
                && FcCharSetHasChar(charset, FcChar32(character)))
            {
                face = faceOf(sorted->fonts[i]);
                // The character set in fontconfig's data is not taken as proof: the opened face
                // must map the character itself, otherwise the loop moves on to the next
                // candidate.
                if (face && face->unicharToGlyph(character) == 0)
                    face = nullptr;
            }
        }
        // Must follow the loop, since the character sets and file names read there belong to this
        // set.
        if (sorted)
            FcFontSetDestroy(sorted);
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
        std::lock_guard<std::mutex> lock(mutex);
        fallbacks.emplace(key, face);
        return face;
    }

private:
    // Opens the face behind a fontconfig pattern, or returns the one opened earlier, so that equal
    // files share one typeface.
    sk_sp<SkTypeface> faceOf(FcPattern* font) const
    {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            return nullptr;
        // The index selects a face within a collection file; if the pattern has none, it stays 0.
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        auto key = std::make_pair(std::string(reinterpret_cast<const char*>(file)), index);
        // Held while the file is opened, so two threads cannot open the same face twice.
        std::lock_guard<std::mutex> lock(mutex);
        auto& slot = faces[key];
        // A failed load leaves the slot null, so the next request tries the file again.
        if (!slot)
            slot = SkTypeface::MakeFromFile(key.first.c_str(), index);
        return slot;
    }

    // Guards the three maps below.
    mutable std::mutex mutex;
    // Keyed by file path and face index.
    mutable std::map<std::pair<std::string, int>, sk_sp<SkTypeface>> faces;
    // Answers of matchFamilyStyleCharacter, null ones included.
    mutable std::map<std::string, sk_sp<SkTypeface>> fallbacks;
    mutable std::map<std::string, sk_sp<SkTypeface>> familyMatches;
};
} // namespace

sk_sp<SkFontMgr> SkFontMgr::RefDefault()
{
    // Initialised once, even with several threads calling, so all callers share one manager and
    // its caches.
    static const sk_sp<SkFontMgr> manager(new FontconfigFontMgr());
    return manager;
}

// Falls back to the default typeface when the family is not found, where matchFamilyStyle would
// return null.
sk_sp<SkTypeface> SkFontMgr::legacyMakeTypeface(const char familyName[], SkFontStyle style) const
{
    sk_sp<SkTypeface> face = matchFamilyStyle(familyName, style);
    return face ? face : SkTypeface::MakeDefault();
}
