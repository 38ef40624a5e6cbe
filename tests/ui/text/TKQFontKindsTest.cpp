/*
 * Checks how font kinds resolve to typefaces and how TKQTextStyle turns a kind into a configured
 * font. Embedded kinds are compared by pointer and family name. Text kinds are tried without their
 * font, where they fall back to the default or oblique face, and then with a fixture installed in
 * the shared sandbox. The fixture stays on disk just while two instances are made, because the
 * fallback test relies on its absence.
 */
#include "base/TextTestSandbox.h"

#include "ui/sk/SkFont.h"
#include "ui/sk/SkPath.h"
#include "ui/text/TKQFontKinds.h"
#include "ui/text/TKQTextStyle.h"

#include <gtest/gtest.h>

#include <map>

// The font kinds: shared typefaces, the embedded fonts, the installed text font's instances and
// the default face when it is missing.
namespace
{

constexpr SkFourByteTag wght = SkSetFourByteTag('w', 'g', 'h', 't');
constexpr SkFourByteTag wdth = SkSetFourByteTag('w', 'd', 't', 'h');
constexpr SkFourByteTag slnt = SkSetFourByteTag('s', 'l', 'n', 't');

// Reads a face's axis values into a map keyed by tag, so comparisons don't depend on the order in
// which the face lists its axes. A zero or negative count gives an empty map.
std::map<SkFourByteTag, float> positionOf(const SkTypeface& face)
{
    TKQTextStyle::Coordinate coordinates[8] {};
    // The buffer has room for eight axes, and the loop below trusts the returned count to stay
    // within it.
    const int n = face.getVariationDesignPosition(coordinates, 8);
    std::map<SkFourByteTag, float> result;
    for (int i = 0; i < n; ++i)
        result[coordinates[i].axis] = coordinates[i].value;
    return result;
}

// The face is dereferenced unchecked, so callers must pass one that isn't null.
std::string familyOf(const sk_sp<SkTypeface>& face)
{
    SkString name;
    face->getFamilyName(&name);
    return name.str();
}
} // namespace

TEST(TKQFontKinds, KindsShareTheirTypefaces)
{
    EXPECT_EQ(typefaceForKind(TKQFontKind::symbols).get(), typefaceForKind(TKQFontKind::numbers).get());
    EXPECT_EQ(typefaceForKind(TKQFontKind::numbers).get(), typefaceForKind(TKQFontKind::narrowNumbers).get());
    // 200 is no named kind. The lookups must treat it as textRegular, and the family name shows
    // this even when both typefaces are null for want of the text font.
    const auto unknownKind = static_cast<TKQFontKind>(200);
    EXPECT_EQ(typefaceForKind(TKQFontKind::textRegular).get(), typefaceForKind(unknownKind).get());
    EXPECT_EQ(fontFamilyName(unknownKind).str(), "TKQTextRegular");
    EXPECT_EQ(fontFamilyName(TKQFontKind::narrowNumbers).str(), "TKQNumbersNarrow");

    // The embedded fonts, each opened once, from copies of the embedded bytes.
    ASSERT_TRUE(typefaceForKind(TKQFontKind::numbers));
    EXPECT_EQ(familyOf(typefaceForKind(TKQFontKind::numbers)), "TKQ Numbers");
    EXPECT_EQ(familyOf(typefaceForKind(TKQFontKind::pluginSymbols)), "TKQ Plugin Symbols");
    EXPECT_EQ(familyOf(typefaceForKind(TKQFontKind::customEmbedded)), "TKQ Custom");
    EXPECT_EQ(typefaceForKind(TKQFontKind::pluginSymbols).get(), typefaceForKind(TKQFontKind::pluginSymbols).get());
    EXPECT_NE(typefaceForKind(TKQFontKind::pluginSymbols).get(), typefaceForKind(TKQFontKind::customEmbedded).get());
}

TEST(TKQFontKinds, WithoutTheTextFontTextKindsDrawWithTheDefaultFaceAndSlantedOnesWithItsObliqueFace)
{
    using Kind = TKQFontKind;
    // These kinds report a missing font as null instead of hiding it. The substitution happens
    // later, when the style's font is asked for its typeface or the default.
    for (Kind kind : { Kind::textRegular, Kind::textBold, Kind::textBoldNarrow, Kind::textBoldNumbers, Kind::tableNumbers,
                       Kind::swissNumbers, Kind::variableText })
    {
        EXPECT_FALSE(typefaceForKind(kind)) << static_cast<uint32_t>(kind);
        const TKQTextStyle style(kind, 0xff000000, TKQTextAlign::left, 0, 0, 12);
        // sk_sp compares by pointer, so this also needs MakeDefault to hand out the same object on
        // each call.
        EXPECT_EQ(style.font.refTypefaceOrDefault(), SkTypeface::MakeDefault()) << static_cast<uint32_t>(kind);
    }
    EXPECT_FALSE(makeTextInstance(800, 60, 0));

    const sk_sp<SkTypeface> oblique = defaultObliqueFace();
    ASSERT_TRUE(oblique) << "DejaVu Sans Oblique (fonts-dejavu-extra) is not installed";
    EXPECT_EQ(familyOf(oblique), "DejaVu Sans");
    EXPECT_EQ(defaultObliqueFace(), oblique) << "found once";
    // Its "I" leans: the stem's outline is wider than the upright one's.
    const auto stemWidth = [](const sk_sp<SkTypeface>& face) {
        SkPath path;
        SkFont(face, 100).getPath(face->unicharToGlyph('I'), &path);
        return path.getBounds().width();
    };
    // At size 100 the margin of 10 is a tenth of the em, more than small outline differences
    // between two upright faces would give.
    EXPECT_GT(stemWidth(oblique), stemWidth(SkTypeface::MakeDefault()) + 10);
    for (Kind kind : { Kind::textItalic, Kind::textNarrowest })
    {
        // The slanted kinds get their substitute from typefaceForKind itself, so they are not null
        // here, unlike the upright kinds above.
        EXPECT_EQ(typefaceForKind(kind), oblique) << static_cast<uint32_t>(kind);
        EXPECT_EQ(TKQTextStyle(kind, 0xff000000, TKQTextAlign::left, 0, 0, 12).font.refTypefaceOrDefault(), oblique)
            << static_cast<uint32_t>(kind);
    }
}

TEST(TKQFontKinds, TextInstancesArePositionsOnTheInstalledFontsAxes)
{
    // The variable fixture stands in for the text font.
    processSandbox.install(QVN_RESOURCES_DIR "/fonts/CustomEmbedFont.ttf", ".assets/.textv.1");
    const sk_sp<SkTypeface> instance = makeTextInstance(800, 60, 0);
    const sk_sp<SkTypeface> italic = makeTextInstance(500, 90, -10);
    // Removed before the first assertion, since a failing ASSERT returns from the test and would
    // leave the font installed for the tests that follow. The instances already made must keep
    // working without the file.
    std::filesystem::remove(processSandbox.dataHome() / "Quorvane/.assets/.textv.1");
    ASSERT_TRUE(instance);
    EXPECT_EQ(positionOf(*instance), (std::map<SkFourByteTag, float> { { wght, 800 }, { wdth, 60 }, { slnt, 0 } }));
    EXPECT_EQ(positionOf(*italic), (std::map<SkFourByteTag, float> { { wght, 500 }, { wdth, 90 }, { slnt, -10 } }));
    EXPECT_FALSE(usesDefaultFontInstances());
}

TEST(TKQTextStyle, FontSettingsAndOwnAxes)
{
    const TKQTextStyle italic(TKQFontKind::textItalic, 0xff202020, TKQTextAlign::right, 0xff000000, 1, 13);
    EXPECT_TRUE(italic.font.isSubpixel());
    EXPECT_EQ(italic.font.getHinting(), SkFontHinting::kNone);
    EXPECT_EQ(italic.font.getEdging(), SkFont::Edging::kSubpixelAntiAlias);
    EXPECT_FLOAT_EQ(italic.font.getSize(), 13);
    EXPECT_EQ(italic.alignment, TKQTextAlign::right);

    const TKQTextStyle defaults;
    EXPECT_EQ(defaults.fontKind, TKQFontKind::textRegular);
    EXPECT_EQ(defaults.colour, 0xff111111u);
    EXPECT_EQ(defaults.alignment, TKQTextAlign::centre);
    EXPECT_EQ(defaults.outlineWidth, 0);
    EXPECT_FLOAT_EQ(defaults.size, 24);

    // A style with axes places the kind's face on them; without, it shares the cached face.
    const TKQTextStyle heavy(TKQFontKind::customEmbedded, 0xff000000, TKQTextAlign::centre, 0, 0, 20, { { wght, 900 }, { wdth, 50 } });
    // The style names no slnt, yet the face reports it at 0: an axis left out of the list stays at
    // its default.
    EXPECT_EQ(positionOf(*heavy.font.getTypeface()), (std::map<SkFourByteTag, float> { { wght, 900 }, { wdth, 50 }, { slnt, 0 } }));
    EXPECT_EQ(TKQTextStyle(TKQFontKind::customEmbedded, 0, TKQTextAlign::centre, 0, 0, 20).font.getTypeface(),
              typefaceForKind(TKQFontKind::customEmbedded).get());
}
