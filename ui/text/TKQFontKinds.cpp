/*
 * Opens the typeface behind a font kind and keeps it for the life of the process. typefaceForKind
 * takes it from an instance of the text font at a given weight, width and slant, from a font
 * embedded in the binary, or from a second font file. The slanted kinds fall back to an oblique
 * face looked up through fontconfig. Results sit in function-local statics, null included, so a
 * font file that appears later is not noticed until the process restarts.
 */
#include "ui/text/TKQFontKinds.h"

#include "product/ProductDefinition.h"
#include "base/TKQAssetPaths.h"

#include <BinaryData.h>
#include <fontconfig/fontconfig.h>
#include <juce_core/juce_core.h>

namespace
{
constexpr SkFourByteTag wghtAxis = SkSetFourByteTag('w', 'g', 'h', 't');
constexpr SkFourByteTag wdthAxis = SkSetFourByteTag('w', 'd', 't', 'h');
constexpr SkFourByteTag slntAxis = SkSetFourByteTag('s', 'l', 'n', 't');

// Null both when the path resolves to nothing and when the file cannot be opened as a font;
// callers see no difference.
sk_sp<SkTypeface> fromAssetFile(const std::string& productPath)
{
    const std::string file = TKQAssetPaths::platformAssetFile(productPath).string();
    return file.empty() ? nullptr : SkTypeface::MakeFromFile(file.c_str(), 0);
}

// The oblique face stands in only for a null instance. Where variation instances are unavailable,
// makeTextInstance returns the font's own default instance, so the slanted kinds then draw upright
// if that instance is upright.
sk_sp<SkTypeface> slantedTextInstance(float wght, float wdth, float slnt)
{
    sk_sp<SkTypeface> instance = makeTextInstance(wght, wdth, slnt);
    return instance ? instance : defaultObliqueFace();
}
} // namespace

// Order must follow the enum's numbers, since the kind is the index: textBold is 2, so its name is
// the third entry. A new kind needs its entry at the same place and a higher fontKindCount.
const std::array<SkString, fontKindCount> fontFamilyNames {
    SkString("TKQTextRegular"),
    SkString("TKQTextItalic"),
    SkString("TKQTextBold"),
    SkString("TKQSymbols"),
    SkString("TKQNumbers"),
    SkString("TKQNumbersNarrow"),
    SkString("TKQPluginSymbols"),
    SkString("TKQTextBoldNarrow"),
    SkString("TKQTextBoldNumbers"),
    SkString("TKQTextNarrowest"),
    SkString("TKQTextTableNumbers"),
    SkString("TKQSwissNumbers"),
    SkString("TKQCustomEmbed"),
    SkString("TKQTextVariable"),
};

const SkString& fontFamilyName(TKQFontKind kind)
{
    // A number outside the enum, such as 14, takes index 0, the regular text name, which matches
    // the default case of typefaceForKind.
    const auto index = static_cast<uint32_t>(kind);
    return fontFamilyNames[index < fontKindCount ? index : 0];
}

bool usesDefaultFontInstances()
{
    const auto type = juce::SystemStats::getOperatingSystemType();
    // The flag test comes first because the type's numbers also cover other systems; the range
    // comparison means something only among macOS values.
    return (type & juce::SystemStats::MacOSX) != 0 && type >= juce::SystemStats::MacOSX_10_7
           && type <= juce::SystemStats::MacOSX_10_14;
}

sk_sp<SkTypeface> typefaceFromData(const void* bytes, size_t size)
{
    return SkTypeface::MakeFromData(SkData::MakeWithCopy(bytes, size), 0);
}

sk_sp<SkTypeface> makeTextInstance(float wght, float wdth, float slnt)
{
    const sk_sp<SkTypeface> base = fromAssetFile(textFontPath);
    // A missing font leaves here as null, and the default-instance systems get the base face
    // whatever axes were asked for.
    if (!base || usesDefaultFontInstances())
        return base;
    const SkFontArguments::VariationPosition::Coordinate coordinates[] = {
        { wghtAxis, wght }, { wdthAxis, wdth }, { slntAxis, slnt }
    };
    // The count of 3 must match the coordinates array. The array is a local that the arguments
    // only point to, so the clone has to be made before this function returns.
    return base->makeClone(SkFontArguments().setCollectionIndex(0).setVariationDesignPosition({ coordinates, 3 }));
}

sk_sp<SkTypeface> defaultObliqueFace()
{
    // The lookup runs once, and a failed one is remembered as null as well.
    static const sk_sp<SkTypeface> oblique = [] {
        const sk_sp<SkTypeface> upright = SkTypeface::MakeDefault();
        if (!upright)
            return sk_sp<SkTypeface>();
        SkString family;
        upright->getFamilyName(&family);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_OBLIQUE);
        // fontconfig ranks the language above the slant and otherwise takes the process locale's: under a
        // locale the oblique face does not cover (Arabic, say) it would answer with the upright one.
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("en"));
        // Both substitutions have to run before FcFontMatch: they apply the configuration's rules
        // and fill in the defaults the matcher expects.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        sk_sp<SkTypeface> face;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result))
        {
            // fontconfig answers with an upright face, or another family's, when the family has no
            // slanted one.
            FcChar8* matchedFamily = nullptr;
            FcChar8* file = nullptr;
            int slant = FC_SLANT_ROMAN;
            int index = 0;
            // Accepts the match only if it has exactly the default face's family, a slant other
            // than roman and a file to open; otherwise face stays null.
            if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch
                && family.equals(reinterpret_cast<const char*>(matchedFamily))
                && FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch && slant != FC_SLANT_ROMAN
                && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            {
                // The result is not checked because index is already 0, the right face for a file
                // that holds just one.
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                face = SkTypeface::MakeFromFile(reinterpret_cast<const char*>(file), index);
            }
            // The file and family strings belong to match, so it is destroyed only after the face
            // has been opened.
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return face;
    }();
    return oblique;
}

sk_sp<SkTypeface> typefaceForKind(TKQFontKind kind)
{
    switch (kind)
    {
    case TKQFontKind::textItalic:
    {
        // Each case has its own static, so a font is opened when its kind is first asked for, not
        // when any other kind is.
        static const sk_sp<SkTypeface> face = slantedTextInstance(500, 90, -10);
        return face;
    }
    case TKQFontKind::textBold:
    {
        static const sk_sp<SkTypeface> face = makeTextInstance(800, 100, 0);
        return face;
    }
    // Three kinds share one face and differ only in number and family name.
    case TKQFontKind::symbols:
    case TKQFontKind::numbers:
    case TKQFontKind::narrowNumbers:
    {
        static const sk_sp<SkTypeface> face =
            typefaceFromData(BinaryData::QvnNumbersCompressed_ttf, size_t(BinaryData::QvnNumbersCompressed_ttfSize));
        return face;
    }
    case TKQFontKind::pluginSymbols:
    {
        static const sk_sp<SkTypeface> face =
            typefaceFromData(BinaryData::PluginSymbols_otf, size_t(BinaryData::PluginSymbols_otfSize));
        return face;
    }
    case TKQFontKind::textBoldNarrow:
    {
        static const sk_sp<SkTypeface> face = makeTextInstance(800, 60, 0);
        return face;
    }
    case TKQFontKind::textBoldNumbers:
    {
        static const sk_sp<SkTypeface> face = makeTextInstance(800, 50, 0);
        return face;
    }
    case TKQFontKind::textNarrowest:
    {
        static const sk_sp<SkTypeface> face = slantedTextInstance(500, 50, -10);
        return face;
    }
    case TKQFontKind::tableNumbers:
    {
        static const sk_sp<SkTypeface> face = makeTextInstance(550, 80, 0);
        return face;
    }
    case TKQFontKind::swissNumbers:
    {
        static const sk_sp<SkTypeface> face = makeTextInstance(700, 50, 0);
        return face;
    }
    case TKQFontKind::customEmbedded:
    {
        static const sk_sp<SkTypeface> face =
            typefaceFromData(BinaryData::CustomEmbedFont_ttf, size_t(BinaryData::CustomEmbedFont_ttfSize));
        return face;
    }
    case TKQFontKind::variableText:
    {
        // Opened as the file stands, with no axes set and no oblique fallback.
        static const sk_sp<SkTypeface> face = fromAssetFile(textFont2Path);
        return face;
    }
    // Shares its body with default so that an unknown number draws as regular text.
    case TKQFontKind::textRegular:
    default:
    {
        static const sk_sp<SkTypeface> face = makeTextInstance(600, 90, 0);
        return face;
    }
    }
}
