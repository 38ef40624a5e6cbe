#include "ui/sk/PixelCheck.h"

#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkFont.h"
#include "ui/sk/SkFontMgr.h"
#include "ui/sk/SkShaper.h"
#include "ui/sk/SkTextBlob.h"
#include "ui/sk/SkTypeface.h"

#include "base/FileContents.h"
#include "base/HostileEntries.h"
#include "base/SandboxedHome.h"

#include <BinaryData.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// The text stand-in: faces, metrics, outlines, variations, shaping with features, BiDi, scripts
// and fallback faces, drawn as filled outlines.
namespace
{
sk_sp<SkTypeface> embedded(const char* data, int size) { return SkTypeface::MakeFromData(SkData::MakeWithCopy(data, size_t(size))); }
sk_sp<SkTypeface> numbersFace() { return embedded(BinaryData::QvnNumbersCompressed_ttf, BinaryData::QvnNumbersCompressed_ttfSize); }
sk_sp<SkTypeface> symbolsFace() { return embedded(BinaryData::PluginSymbols_otf, BinaryData::PluginSymbols_otfSize); }
sk_sp<SkTypeface> variableFace() { return embedded(BinaryData::CustomEmbedFont_ttf, BinaryData::CustomEmbedFont_ttfSize); }

constexpr SkFourByteTag wght = SkSetFourByteTag('w', 'g', 'h', 't');
constexpr SkFourByteTag wdth = SkSetFourByteTag('w', 'd', 't', 'h');
constexpr SkFourByteTag slnt = SkSetFourByteTag('s', 'l', 'n', 't');

sk_sp<SkTypeface> atPosition(const SkTypeface& face, std::vector<SkFontArguments::VariationPosition::Coordinate> coords)
{
    return face.makeClone(SkFontArguments().setCollectionIndex(0).setVariationDesignPosition(
        { coords.data(), int(coords.size()) }));
}

// What the shaper hands over, run by run, in the order it calls.
struct RecordedRun
{
    SkFont font;
    std::string family;
    uint8_t level;
    size_t begin;
    size_t end;
    std::vector<SkGlyphID> glyphs;
    std::vector<SkPoint> positions;
    std::vector<uint32_t> clusters;
    SkScalar advance;
};

class RecordingHandler final : public SkShaper::RunHandler
{
public:
    std::vector<RecordedRun> runs;
    std::vector<std::string> calls;

    void beginLine() override { calls.push_back("beginLine"); }
    void runInfo(const RunInfo&) override { calls.push_back("runInfo"); }
    void commitRunInfo() override { calls.push_back("commitRunInfo"); }
    Buffer runBuffer(const RunInfo& info) override
    {
        calls.push_back("runBuffer");
        RecordedRun& run = runs.emplace_back();
        SkString family;
        info.fFont.refTypefaceOrDefault()->getFamilyName(&family);
        run.font = info.fFont;
        run.family = family.str();
        run.level = info.fBidiLevel;
        run.begin = info.utf8Range.begin();
        run.end = info.utf8Range.end();
        run.advance = info.fAdvance.fX;
        run.glyphs.resize(info.glyphCount);
        run.positions.resize(info.glyphCount);
        run.clusters.resize(info.glyphCount);
        return { run.glyphs.data(), run.positions.data(), nullptr, run.clusters.data(), { pen, 0 } };
    }
    void commitRunBuffer(const RunInfo& info) override
    {
        calls.push_back("commitRunBuffer");
        pen += info.fAdvance.fX;
    }
    void commitLine() override { calls.push_back("commitLine"); }

private:
    SkScalar pen = 0;
};

RecordingHandler shape(const std::string& text, const SkFont& font, std::vector<SkShaper::Feature> features = {})
{
    auto bidi = SkShaper::MakeBiDiRunIterator(text.data(), text.size(), 0xFE);
    auto language = SkShaper::MakeStdLanguageRunIterator(text.data(), text.size());
    auto script = SkShaper::MakeScriptRunIterator(text.data(), text.size(), SkSetFourByteTag('Z', 'y', 'y', 'y'));
    auto fonts = SkShaper::MakeFontMgrRunIterator(text.data(), text.size(), font, SkFontMgr::RefDefault(), "Times",
                                                  SkFontStyle(700, 5, SkFontStyle::kUpright_Slant), language.get());
    RecordingHandler handler;
    SkShaper::Make()->shape(text.data(), text.size(), *fonts, *bidi, *script, *language, features.data(),
                            features.size(), 5000, &handler);
    return handler;
}

// The shaped runs as one blob, each in the face the shaper chose.
sk_sp<SkTextBlob> blobOf(const RecordingHandler& h)
{
    SkTextBlobBuilder builder;
    for (const RecordedRun& run : h.runs)
    {
        const auto& buffer = builder.allocRunPos(run.font, int(run.glyphs.size()));
        for (size_t i = 0; i < run.glyphs.size(); ++i)
        {
            buffer.glyphs[i] = run.glyphs[i];
            buffer.points()[i] = run.positions[i];
        }
    }
    return builder.make();
}

SkScalar totalAdvance(const RecordingHandler& h)
{
    SkScalar sum = 0;
    for (const auto& run : h.runs)
        sum += run.advance;
    return sum;
}
} // namespace

TEST(SkTypeface, EmbeddedFontsLoadAndOtherBytesDoNot)
{
    for (const auto& face : { numbersFace(), symbolsFace(), variableFace() })
    {
        ASSERT_TRUE(face);
        EXPECT_EQ(face->getUnitsPerEm(), 1000);
    }
    const char notAFont[] = "not a font at all, just some bytes";
    EXPECT_FALSE(embedded(notAFont, int(sizeof notAFont)));
    EXPECT_FALSE(SkTypeface::MakeFromData(nullptr));
    EXPECT_FALSE(SkTypeface::MakeFromFile("/nonexistent/font.ttf"));
    ASSERT_TRUE(SkTypeface::MakeDefault());
    SkString family;
    SkTypeface::MakeDefault()->getFamilyName(&family);
    EXPECT_EQ(family.str(), "DejaVu Sans");
    EXPECT_EQ(SkTypeface::MakeDefault().get(), SkTypeface::MakeDefault().get());
}

// A face made from a file holds the bytes the file had then: a new version written in place, a
// truncation or a removal afterwards (a font installer at work while an editor is open) never reaches
// it, and shaping and outlines stay what they were.
TEST(SkTypeface, FileChangedAfterTheFaceWasMadeChangesNothing)
{
    namespace fs = std::filesystem;
    SandboxedHome home { "qvn-typeface-file" };
    const fs::path file = home.folder / "data/Quorvane/.assets/.textv.1";
    const std::string fontBytes(BinaryData::CustomEmbedFont_ttf, size_t(BinaryData::CustomEmbedFont_ttfSize));
    const std::string text = "0123 ABC";

    const auto signature = [&](const sk_sp<SkTypeface>& face) {
        const SkFont font(atPosition(*face, { { wght, 700 } }), 40);
        const RecordingHandler shaped = shape(text, font);
        std::vector<SkGlyphID> glyphs;
        std::vector<SkRect> inks;
        for (const auto& run : shaped.runs)
            for (size_t i = 0; i < run.glyphs.size(); ++i)
            {
                glyphs.push_back(run.glyphs[i]);
                SkPath outline;
                font.getPath(run.glyphs[i], &outline);
                inks.push_back(outline.computeTightBounds());
            }
        return std::tuple { glyphs, inks, totalAdvance(shaped) };
    };
    const auto expected = signature(variableFace());

    const auto overwriteInPlace = [](const fs::path& path, const std::string& bytes) {
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    };
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "truncated to nothing", [&] { fs::resize_file(file, 0); } },
        { "truncated to a page", [&] { fs::resize_file(file, 4096); } },
        { "rewritten in place with other bytes", [&] { overwriteInPlace(file, std::string(fontBytes.size(), '\x5a')); } },
        { "truncated, then written again shorter", [&] {
              fs::resize_file(file, 0);
              overwriteInPlace(file, std::string(BinaryData::QvnNumbersCompressed_ttf, 2000));
          } },
        { "removed", [&] { fs::remove(file); } },
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        HostileEntries::writeFile(file, fontBytes);
        const auto face = SkTypeface::MakeFromFile(file.c_str());
        ASSERT_TRUE(face);
        change();
        EXPECT_EQ(signature(face), expected);
    }
}

// A file that holds no face makes none, whatever is at the path.
TEST(SkTypeface, NoFaceFromAFileThatHoldsNone)
{
    namespace fs = std::filesystem;
    SandboxedHome home { "qvn-typeface-file" };
    const fs::path file = home.folder / "font.ttf";
    const std::pair<const char*, std::function<void()>> entries[] = {
        { "missing", [] {} },
        { "empty", [&] { HostileEntries::writeFile(file, ""); } },
        { "text", [&] { HostileEntries::writeFile(file, "not a font at all, just some bytes"); } },
        { "a font cut short", [&] { HostileEntries::writeFile(file, std::string(BinaryData::CustomEmbedFont_ttf, 64)); } },
        { "a folder", [&] { HostileEntries::makeFolder(file); } },
        { "a FIFO", [&] { HostileEntries::makeFifo(file); } },
        { "a link loop", [&] { HostileEntries::makeLinkLoop(file); } },
        // Sparse: refused for its size before a byte is read.
        { "larger than any font", [&] {
              HostileEntries::writeFile(file, "");
              fs::resize_file(file, (64u << 20) + 1);
          } },
    };
    for (const auto& [name, make] : entries)
    {
        SCOPED_TRACE(name);
        fs::remove_all(file);
        make();
        EXPECT_FALSE(SkTypeface::MakeFromFile(file.c_str()));
    }
}

// A face the system offers through links in a font folder others may write (Debian's root:staff 2775
// /usr/local/share/fonts, where fontconfig finds it) is read as every program reads it: the per-user
// files' rule about who could have put a link there does not apply to fonts.
TEST(SkTypeface, FaceBehindLinksInAFolderOthersMayWriteIsRead)
{
    namespace fs = std::filesystem;
    SandboxedHome home { "qvn-typeface-file" };
    const fs::path fonts = home.folder / "local-fonts";
    const fs::path font = home.folder / "installed" / "Custom.ttf";
    HostileEntries::writeFile(font, std::string(BinaryData::CustomEmbedFont_ttf, size_t(BinaryData::CustomEmbedFont_ttfSize)));
    const bool root = ::geteuid() == 0;
    const struct Row
    {
        const char* what;
        mode_t folderMode;
        gid_t folderGroup; // -1: the user's own
        uid_t linkOwner;   // -1: the user's own
        bool secondHop;
    } rows[] = {
        { "the user's link in a folder anyone may write", 0777, gid_t(-1), uid_t(-1), false },
        { "a link of another user in a group folder 2775", 02775, 65534, 65534, false },
        { "a link to a link in a group folder 2775", 02775, 65534, 65534, true },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        if (!root && (row.folderGroup != gid_t(-1) || row.linkOwner != uid_t(-1)))
            continue; // another user's link is made by root only
        fs::remove_all(fonts);
        fs::create_directories(fonts);
        ::chown(fonts.c_str(), uid_t(-1), row.folderGroup);
        ::chmod(fonts.c_str(), row.folderMode);
        fs::path link = fonts / "Custom.ttf";
        fs::create_symlink(font, row.secondHop ? fonts / "current.ttf" : link);
        if (row.secondHop)
            fs::create_symlink("current.ttf", link);
        ::lchown(link.c_str(), row.linkOwner, row.linkOwner);
        EXPECT_EQ(readWholeFile(link, 64u << 20).status, FileContents::Status::foreignLink); // a per-user file would not be
        const auto face = SkTypeface::MakeFromFile(link.c_str());
        ASSERT_TRUE(face);
        EXPECT_NE(face->unicharToGlyph('A'), 0);
    }
}

TEST(SkTypeface, OutlinesOfTrueTypeAndCffGlyphs)
{
    // "0" of the numbers font (quadratic outlines) and "A" of the symbols font (CFF, cubic).
    for (const auto& [face, character] : { std::pair { numbersFace(), SkUnichar('0') }, std::pair { symbolsFace(), SkUnichar('A') } })
    {
        SkFont font(face, 100);
        const SkGlyphID glyph = font.unicharToGlyph(character);
        ASSERT_NE(glyph, 0);
        SkPath outline;
        ASSERT_TRUE(font.getPath(glyph, &outline));
        const SkRect ink = outline.computeTightBounds();
        // Ink between the baseline and the cap height of 70 points (y down); round shapes overshoot a little.
        EXPECT_GE(ink.fTop, -72);
        EXPECT_LE(ink.fBottom, 2);
        EXPECT_GT(ink.height(), 50);
        EXPECT_GT(ink.width(), 10);
    }
    SkFont font(numbersFace(), 10);
    EXPECT_EQ(font.unicharToGlyph(0x4E00), 0); // no Han in the numbers font
}

TEST(SkTypeface, VariationCloneMovesAlongItsAxesClampedAndIgnoresUnknownOnes)
{
    const sk_sp<SkTypeface> base = variableFace();
    using Coordinate = SkFontArguments::VariationPosition::Coordinate;
    ASSERT_EQ(base->getVariationDesignPosition(nullptr, 0), 3);

    struct Case
    {
        std::vector<Coordinate> asked;
        float wght, wdth, slnt;
    };
    const Case cases[] = {
        { { { wght, 800 }, { wdth, 60 }, { slnt, 0 } }, 800, 60, 0 },
        { { { wght, 2000 }, { wdth, 10 } }, 900, 50, 0 },                                  // clamped to the axes
        { { { SkSetFourByteTag('x', 'x', 'x', 'x'), 5 }, { slnt, -10 } }, 400, 100, -10 }, // unknown axis ignored
    };
    for (const Case& c : cases)
    {
        const sk_sp<SkTypeface> clone = atPosition(*base, c.asked);
        Coordinate got[3] {};
        ASSERT_EQ(clone->getVariationDesignPosition(got, 3), 3);
        std::map<SkFourByteTag, float> byTag;
        for (const Coordinate& g : got)
            byTag[g.axis] = g.value;
        EXPECT_FLOAT_EQ(byTag[wght], c.wght);
        EXPECT_FLOAT_EQ(byTag[wdth], c.wdth);
        EXPECT_FLOAT_EQ(byTag[slnt], c.slnt);
    }

    // The axes change the outlines and advances: heavier is wider in ink, narrower width is narrower.
    const auto inkWidth = [](const sk_sp<SkTypeface>& face) {
        SkFont font(face, 100);
        SkPath path;
        font.getPath(font.unicharToGlyph('H'), &path);
        return path.computeTightBounds().width();
    };
    const auto advance = [](const sk_sp<SkTypeface>& face) { return SkFont(face, 100).measureText("HH", 2, SkTextEncoding::kUTF8); };
    EXPECT_GT(inkWidth(atPosition(*base, { { wght, 900 } })), inkWidth(atPosition(*base, { { wght, 100 } })));
    EXPECT_LT(advance(atPosition(*base, { { wdth, 50 } })), advance(base));
}

TEST(SkFont, MetricsFromTheFontOrTheInkOfH)
{
    SkFontMetrics m;
    SkFont(numbersFace(), 20).getMetrics(&m);
    EXPECT_FLOAT_EQ(m.fCapHeight, 14); // OS/2 cap height 700 of 1000
    EXPECT_FLOAT_EQ(m.fAscent, -16);   // hhea 800 / -200
    EXPECT_FLOAT_EQ(m.fDescent, 4);

    // DejaVu Sans carries no OS/2 cap height: the ink top of "H" (1493 of 2048 units).
    SkFont dejaVu(nullptr, 2048);
    dejaVu.getMetrics(&m);
    EXPECT_NEAR(m.fCapHeight, 1493, 1);
    EXPECT_LT(m.fAscent, 0);
    EXPECT_GT(m.fDescent, 0);
}

TEST(SkShaper, FeaturesChangeTheDigitsAndRunsComeInLineOrder)
{
    const SkFont font(numbersFace(), 10);
    const SkShaper::Feature ss01 { SkSetFourByteTag('s', 's', '0', '1'), 1, 0, 100 };
    const RecordingHandler plain = shape("0123456789", font);
    const RecordingHandler narrow = shape("0123456789", font, { ss01 });
    EXPECT_NEAR(totalAdvance(narrow), totalAdvance(plain) * 0.7f, totalAdvance(plain) * 0.01f);
    EXPECT_NE(narrow.runs.front().glyphs, plain.runs.front().glyphs);
    // A feature over part of the text narrows only that part.
    const RecordingHandler half = shape("0123456789", font, { { ss01.tag, 1, 0, 5 } });
    EXPECT_NEAR(totalAdvance(half), totalAdvance(plain) * 0.85f, totalAdvance(plain) * 0.01f);

    const std::vector<std::string> order = { "beginLine", "runInfo", "commitRunInfo", "runBuffer", "commitRunBuffer", "commitLine" };
    EXPECT_EQ(plain.calls, order);
}

TEST(SkShaper, BidiScriptAndFallbackRuns)
{
    const SkFont font(nullptr, 12); // DejaVu Sans: Latin and Arabic, no Hangul
    // Latin, then Arabic with digits, then Hangul: the Hangul comes from a fallback face.
    const std::string text = "Bit \xD8\xA8\xD8\xAA 16 \xED\x95\x9C\xEA\xB5\xAD";
    const RecordingHandler h = shape(text, font);
    ASSERT_GE(h.runs.size(), 3u);

    bool arabicRtl = false, hangulFallback = false;
    for (const RecordedRun& run : h.runs)
    {
        const std::string piece = text.substr(run.begin, run.end - run.begin);
        if (piece.find("\xD8\xA8") != std::string::npos)
            arabicRtl = (run.level & 1) == 1 && run.family == "DejaVu Sans";
        if (piece.find("\xED\x95\x9C") != std::string::npos)
            hangulFallback = run.family.find("WenQuanYi") != std::string::npos;
        for (SkGlyphID g : run.glyphs)
            EXPECT_NE(g, 0) << "missing glyph in " << piece;
    }
    EXPECT_TRUE(arabicRtl);
    EXPECT_TRUE(hangulFallback);
    // Runs arrive left to right, each starting where the last ended.
    SkScalar pen = 0;
    for (const RecordedRun& run : h.runs)
    {
        EXPECT_NEAR(run.positions.front().fX, pen, 0.5f);
        pen += run.advance;
    }
}

TEST(SkCanvasText, BlobsDrawTheirOutlines)
{
    TestRaster r(260, 70);
    SkCanvas* c = r.canvas();
    c->clear(SK_ColorWHITE);
    SkPaint ink;
    ink.setAntiAlias(true);
    ink.setColor(0xFF203D55);

    SkFont numbers(numbersFace(), 24);
    c->drawString("16 BIT 24", 8, 30, numbers, ink);

    // Shaped: Latin, Arabic and Hangul with the fallback face, plus a stroked outline under the fill.
    const std::string text = "Bit \xD8\xA8\xD8\xAA 16 \xED\x95\x9C\xEA\xB5\xAD";
    const RecordingHandler h = shape(text, SkFont(nullptr, 20));
    SkTextBlobBuilder builder;
    for (const RecordedRun& run : h.runs)
    {
        SkFont runFont(run.family.find("WenQuanYi") != std::string::npos
                           ? SkFontMgr::RefDefault()->matchFamilyStyle("WenQuanYi Micro Hei", SkFontStyle())
                           : nullptr,
                       20);
        const auto& buffer = builder.allocRunPos(runFont, int(run.glyphs.size()));
        for (size_t i = 0; i < run.glyphs.size(); ++i)
        {
            buffer.glyphs[i] = run.glyphs[i];
            buffer.points()[i] = run.positions[i];
        }
    }
    const sk_sp<SkTextBlob> blob = builder.make();
    ASSERT_TRUE(blob);
    SkPaint outline;
    outline.setAntiAlias(true);
    outline.setStyle(SkPaint::kStroke_Style);
    outline.setStrokeWidth(2);
    outline.setColor(0xFFF0B040);
    c->drawTextBlob(blob, 8, 60, outline);
    c->drawTextBlob(blob, 8, 60, ink);
    EXPECT_FALSE(blob->bounds().isEmpty());
    EXPECT_GOLDEN(r, "text_blobs");
}

namespace
{
const std::string grinning = "\xF0\x9F\x98\x80";
const std::string heart = "\xE2\x9D\xA4";
const std::string emojiSelector = "\xEF\xB8\x8F";
const std::string textSelector = "\xEF\xB8\x8E";
const std::string thumbsUpMediumSkin = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
const std::string zwj = "\xE2\x80\x8D";
const std::string family = "\xF0\x9F\x91\xA8" + zwj + "\xF0\x9F\x91\xA9" + zwj + "\xF0\x9F\x91\xA7";
const std::string germanFlag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
const std::string keycapOne = "1" + emojiSelector + "\xE2\x83\xA3";
const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";

// The test face with one glyph of each way a glyph is drawn (tests/ui/sk/fonts/make_colour_glyphs_font.py).
sk_sp<SkTypeface> colourGlyphsFace() { return SkTypeface::MakeFromFile(QVN_TEST_FONTS_DIR "/ColourGlyphs.ttf"); }

struct Rgb
{
    int r, g, b;
};

Rgb rgbAt(const TestRaster& raster, int x, int y)
{
    const uint8_t* p = raster.bytes(x, y);
    return { p[2], p[1], p[0] };
}

bool near(Rgb a, Rgb b, int tolerance) { return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance; }

// A pixel of a colour picture: far from grey.
bool colourful(Rgb c) { return std::max({ c.r, c.g, c.b }) - std::min({ c.r, c.g, c.b }) > 80; }
} // namespace

// An emoji takes the face with colour glyphs, and a sequence stays whole in it so that the face joins
// it into one picture, in either direction of text; a character asked for as text stays in the text face.
// The advance the caret moves by is the picture's own width.
TEST(SkShaper, EmojiTakeTheColourFaceAndSequencesStayWhole)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string emoji;
        const char* family;
    };
    const Case cases[] = {
        { "face between words", "Hi " + grinning + " there", grinning, "Noto Color Emoji" },
        { "heart asked for as emoji", "a" + heart + emojiSelector + "b", heart + emojiSelector, "Noto Color Emoji" },
        { "heart asked for as text", "a" + heart + textSelector + "b", heart + textSelector, "DejaVu Sans" },
        { "heart, text by default", "a" + heart + "b", heart, "DejaVu Sans" },
        { "thumbs up with a skin tone", "ok " + thumbsUpMediumSkin, thumbsUpMediumSkin, "Noto Color Emoji" },
        { "family joined by zero-width joiners", family + " home", family, "Noto Color Emoji" },
        { "flag of two regional indicators", "de " + germanFlag, germanFlag, "Noto Color Emoji" },
        { "keycap", "#" + keycapOne, keycapOne, "Noto Color Emoji" },
        { "after right-to-left text", shalom + " " + grinning, grinning, "Noto Color Emoji" },
        { "family inside right-to-left text", shalom + " " + family + " " + shalom, family, "Noto Color Emoji" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RecordingHandler h = shape(c.text, SkFont(nullptr, 20));
        const size_t from = c.text.find(c.emoji), to = from + c.emoji.size();
        int pictures = 0;
        for (const RecordedRun& run : h.runs)
        {
            // Shaped advances: a hidden selector or joiner takes none.
            std::vector<SkScalar> widths(run.glyphs.size());
            for (size_t i = 0; i < run.glyphs.size(); ++i)
                widths[i] = (i + 1 < run.glyphs.size() ? run.positions[i + 1].fX : run.positions[0].fX + run.advance)
                            - run.positions[i].fX;
            for (size_t i = 0; i < run.glyphs.size(); ++i)
            {
                if (run.clusters[i] < from || run.clusters[i] >= to)
                    continue;
                EXPECT_EQ(run.family, c.family);
                EXPECT_NE(run.glyphs[i], 0);
                if (widths[i] <= 0)
                    continue;
                ++pictures;
                SkRect ink;
                run.font.measureText(&run.glyphs[i], sizeof(SkGlyphID), SkTextEncoding::kGlyphID, &ink);
                EXPECT_GE(ink.fLeft, -0.5f);
                EXPECT_LE(ink.fRight, widths[i] + 0.5f);
                EXPECT_GT(ink.width(), widths[i] * 0.7f);
            }
        }
        EXPECT_EQ(pictures, 1);
    }
}

// Each way a glyph is drawn, probed at points inside it: layers in the palette's colour and the
// text's, a bitmap in its own colours (at the paint's alpha), outlines in the paint, and the
// missing-glyph box, hollow, for every glyph that promises ink nothing can draw. A stroke draws the
// shapes of layered glyphs and no bitmap.
TEST(SkCanvasText, ColourGlyphsKeepTheirColoursAndUndrawableOnesShowTheMissingGlyphBox)
{
    const sk_sp<SkTypeface> face = colourGlyphsFace();
    ASSERT_TRUE(face);
    const Rgb white { 255, 255, 255 }, ink { 0x20, 0x3D, 0x55 }, red { 0xE0, 0x21, 0x21 }, blue { 0x20, 0x40, 0xE0 };
    const Rgb halfBlue { (0x20 + 255) / 2, (0x40 + 255) / 2, (0xE0 + 255) / 2 };
    const Rgb halfInk { (0x20 + 255) / 2, (0x3D + 255) / 2, (0x55 + 255) / 2 };

    // At 50 points (1000 units per em) every glyph but space is 40 wide: A at x 10, B 50, C 90, D 130,
    // E 170, space 210 (15 wide), then the font's own missing glyph (empty, 30 wide) at 225.
    const auto draw = [&](const SkPaint& paint) {
        TestRaster r(270, 70);
        r.canvas()->clear(SK_ColorWHITE);
        const SkFont font(face, 50);
        r.canvas()->drawString("ABCDE ", 10, 60, font, paint);
        const SkGlyphID missing = 0;
        r.canvas()->drawSimpleText(&missing, sizeof missing, SkTextEncoding::kGlyphID, 225, 60, font, paint);
        return r;
    };
    SkPaint fill;
    fill.setAntiAlias(true);
    fill.setColor(0xFF203D55);
    SkPaint halfFill = fill;
    halfFill.setAlphaf(0.5f);
    SkPaint stroke = fill;
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(2);
    const TestRaster filled = draw(fill), half = draw(halfFill), stroked = draw(stroke);

    struct Probe
    {
        const char* what;
        const TestRaster& raster;
        int x, y;
        Rgb expected;
    };
    const Probe probes[] = {
        { "layered: the palette's layer", filled, 18, 33, red },
        { "layered: the layer in the text's colour", filled, 30, 45, ink },
        { "layered at half alpha", half, 18, 33, Rgb { (0xE0 + 255) / 2, (0x21 + 255) / 2, (0x21 + 255) / 2 } },
        { "bitmap", filled, 70, 40, blue },
        { "bitmap at half alpha", half, 70, 40, halfBlue },
        { "damaged bitmap: box edge", filled, 95, 45, ink },
        { "damaged bitmap: beside its box", filled, 92, 45, white },
        { "damaged bitmap: hollow box", filled, 110, 45, white },
        { "paint graph: box edge", filled, 135, 45, ink },
        { "paint graph: hollow box", filled, 150, 45, white },
        { "outline", filled, 190, 50, ink },
        { "outline at half alpha", half, 190, 50, halfInk },
        { "space", filled, 217, 45, white },
        { "the font's empty missing glyph: box edge", filled, 229, 45, ink },
        { "the font's empty missing glyph: hollow box", filled, 240, 45, white },
        { "stroke: a layered glyph's layer outline", stroked, 15, 45, ink },
        { "stroke: inside the layered glyph", stroked, 18, 33, white },
        { "stroke: no bitmap", stroked, 70, 40, white },
        { "stroke: the box of the damaged bitmap", stroked, 94, 45, ink },
        { "stroke: the box of the paint graph", stroked, 134, 45, ink },
    };
    for (const Probe& p : probes)
    {
        const Rgb got = rgbAt(p.raster, p.x, p.y);
        EXPECT_TRUE(near(got, p.expected, 24)) << p.what << ": " << got.r << "," << got.g << "," << got.b;
    }
}

// Emoji in the places text is drawn, at 100 % and 200 %: shaped names with Latin and Hebrew around
// them, on light and dark, at the paint's alpha, and under a stroked outline. Each emoji shows in colour.
TEST(SkCanvasText, EmojiGoldens)
{
    const std::string lines[] = {
        "Preset " + grinning + " " + heart + emojiSelector + " " + thumbsUpMediumSkin + " " + germanFlag,
        shalom + " " + family + " " + keycapOne + " " + shalom,
        "Bass " + grinning + textSelector + " " + heart + " (text)",
    };
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE(scale);
        TestRaster r(300 * scale, 150 * scale);
        SkCanvas* c = r.canvas();
        c->clear(SK_ColorWHITE);
        c->scale(SkScalar(scale), SkScalar(scale));
        SkPaint dark;
        dark.setColor(0xFF2A2A2A);
        c->drawRect(SkRect::MakeLTRB(0, 75, 300, 150), dark);
        SkPaint ink;
        ink.setAntiAlias(true);
        ink.setColor(0xFF203D55);
        SkPaint light = ink;
        light.setColor(0xFFE8E8E8);
        for (size_t i = 0; i < std::size(lines); ++i)
        {
            const sk_sp<SkTextBlob> blob = blobOf(shape(lines[i], SkFont(nullptr, 14)));
            c->drawTextBlob(blob, 8, 20 + 22 * SkScalar(i), ink);
        }
        const sk_sp<SkTextBlob> first = blobOf(shape(lines[0], SkFont(nullptr, 14)));
        c->drawTextBlob(first, 8, 100, light);
        SkPaint dimmed = light;
        dimmed.setAlphaf(0.4f);
        c->drawTextBlob(first, 8, 120, dimmed);
        SkPaint outline = ink;
        outline.setStyle(SkPaint::kStroke_Style);
        outline.setStrokeWidth(2);
        outline.setColor(0xFFF0B040);
        c->drawTextBlob(first, 8, 140, outline);
        c->drawTextBlob(first, 8, 140, light);

        // The grinning face of the first line: a colour picture, not blank space.
        const RecordingHandler h = shape(lines[0], SkFont(nullptr, 14));
        int colourPixels = 0;
        for (int y = 5 * scale; y < 25 * scale; ++y)
            for (int x = 60 * scale; x < 80 * scale; ++x)
                colourPixels += colourful(rgbAt(r, x, y)) ? 1 : 0;
        EXPECT_GT(colourPixels, 40 * scale * scale);
        EXPECT_GOLDEN(r, scale == 1 ? "text_emoji_100" : "text_emoji_200");
    }
}

namespace
{
const std::string fsi = "\xE2\x81\xA8";
const std::string pdi = "\xE2\x81\xA9";
const std::string myanmar = "\xE1\x80\x99\xE1\x80\xBC\xE1\x80\x94\xE1\x80\xBA\xE1\x80\x99\xE1\x80\xAC"; // Myanmar
const std::string zwnj = "\xE2\x80\x8C";
const std::string lam = "\xD9\x84", alef = "\xD8\xA7";

// Every glyph the runs hold, with the face it is drawn in.
std::vector<std::pair<std::string, SkGlyphID>> glyphsOf(const RecordingHandler& h)
{
    std::vector<std::pair<std::string, SkGlyphID>> glyphs;
    for (const RecordedRun& run : h.runs)
        for (SkGlyphID g : run.glyphs)
            glyphs.emplace_back(run.family, g);
    return glyphs;
}

std::string withoutIgnorables(const std::string& utf8)
{
    std::string kept;
    for (int32_t i = 0; i < int32_t(utf8.size());)
    {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(utf8.data()), i, int32_t(utf8.size()), c);
        if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            kept.append(utf8, size_t(start), size_t(i - start));
    }
    return kept;
}
} // namespace

// Default-ignorable characters (isolates and the other direction marks, joiners, variation selectors) reach no run as
// a glyph and take no room, in any face, also in one that gives them a missing glyph (Padauk gives one to FSI and PDI):
// the runs hold what the text without them shapes to.
TEST(SkShaper, DefaultIgnorablesReachNoRunAsGlyphs)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        { "Myanmar name and note isolated in a row", fsi + myanmar + pdi + " \xE2\x80\x93 " + fsi + myanmar + " " + myanmar + pdi },
        { "isolated Latin", "Warm " + fsi + "Bus" + pdi + " 16" },
        { "isolates left and right, marks and embeddings", "\xE2\x81\xA6" "a\xE2\x80\x8E" "b\xE2\x81\xA9\xE2\x81\xA7" + shalom + "\xE2\x80\x8F" + pdi + "\xE2\x80\xAA" "c\xE2\x80\xAC" },
        { "word joiner, zero-width space, soft hyphen", "Bit\xE2\x81\xA0" "16\xE2\x80\x8B" "Depth\xC2\xAD" "s" },
        { "variation selectors on letters", "a\xEF\xB8\x80" "b\xEF\xB8\x8F" "c" },
        { "Myanmar with a joiner and a non-joiner after it", myanmar + zwj + zwnj + myanmar },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RecordingHandler with = shape(c.text, SkFont(nullptr, 16));
        const RecordingHandler without = shape(withoutIgnorables(c.text), SkFont(nullptr, 16));
        EXPECT_EQ(glyphsOf(with), glyphsOf(without));
        EXPECT_NEAR(totalAdvance(with), totalAdvance(without), 0.01f);
        for (const auto& [family, glyph] : glyphsOf(with))
            EXPECT_NE(glyph, 0) << family;
    }
    // Myanmar is drawn by Padauk, the face that turns isolates into missing glyphs.
    const RecordingHandler h = shape(fsi + myanmar + pdi, SkFont(nullptr, 16));
    ASSERT_FALSE(h.runs.empty());
    EXPECT_EQ(h.runs.back().family, "Padauk");
}

// Joiners still join where they are meant to: a non-joiner parts Arabic lam and alef (two glyphs, no ligature), a joiner
// after lam gives it the joining form, a non-joiner keeps a Tamil conjunct apart, and a zero-width-joined family stays
// one picture (above).
TEST(SkShaper, JoinersKeepShapingWhileDrawingNothing)
{
    const auto glyphs = [](const std::string& text) {
        std::vector<SkGlyphID> ids;
        for (const auto& [family, glyph] : glyphsOf(shape(text, SkFont(nullptr, 16))))
            ids.push_back(glyph);
        return ids;
    };
    EXPECT_EQ(glyphs(lam + alef).size(), 1u) << "lam and alef join into one ligature";
    std::vector<SkGlyphID> parted = glyphs(lam + zwnj + alef), isolatedForms = glyphs(lam);
    isolatedForms.push_back(glyphs(alef).front());
    std::sort(parted.begin(), parted.end());
    std::sort(isolatedForms.begin(), isolatedForms.end());
    EXPECT_EQ(parted, isolatedForms) << "lam and alef parted by a non-joiner each take their own form";
    const std::vector<SkGlyphID> alone = glyphs(lam), joining = glyphs(lam + zwj);
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(joining.size(), 1u);
    EXPECT_NE(alone, joining) << "lam before a joiner takes its joining form";
    // Tamil ka, virama and ssa join into the conjunct ksha; a non-joiner after the virama keeps them apart.
    const std::string ka = "\xE0\xAE\x95", virama = "\xE0\xAF\x8D", ssa = "\xE0\xAE\xB7";
    EXPECT_NE(glyphs(ka + virama + ssa), glyphs(ka + virama + zwnj + ssa));
    EXPECT_EQ(glyphs(ka + virama + zwnj + ssa).size(), glyphs(ka + virama).size() + glyphs(ssa).size());
}

namespace
{
// Combining mark stacks on a and x, and a mark on b: U+0301 and U+0302 are DejaVu Sans's, U+0363, U+0350, U+0355 and
// U+036F only Noto Sans's.
const std::string markStack = "a\xCC\x81\xCD\xA3\xCD\x90x\xCD\x95\xCC\x82\xCD\xAF" "b\xCC\x81";

UChar32 characterAt(const std::string& utf8, size_t offset)
{
    auto i = int32_t(offset);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(utf8.data()), i, int32_t(utf8.size()), c);
    return c;
}
} // namespace

// A letter whose marks its face lacks is drawn, marks and all, from a face that has them all, which stacks each mark
// over it; a letter whose face has its marks stays in that face.
TEST(SkShaper, MarksTheFaceLacksComeFromAFaceThatHasThem)
{
    const RecordingHandler h = shape(markStack, SkFont(nullptr, 20));
    std::map<UChar32, std::pair<float, float>> letters; // the pen span of each letter
    for (const RecordedRun& run : h.runs)
        for (size_t i = 0; i < run.glyphs.size(); ++i)
        {
            const UChar32 c = characterAt(markStack, run.clusters[i]);
            EXPECT_NE(run.glyphs[i], 0) << std::hex << c;
            if (c == 'a' || c == 'x' || c == 'b')
            {
                EXPECT_EQ(run.family, c == 'b' ? "DejaVu Sans" : "Noto Sans") << char(c);
                const float advance = run.font.measureText(&run.glyphs[i], sizeof(SkGlyphID), SkTextEncoding::kGlyphID);
                letters[c] = { run.positions[i].fX, run.positions[i].fX + advance };
            }
        }
    ASSERT_EQ(letters.size(), 3u);
    int marks = 0;
    for (const RecordedRun& run : h.runs)
        for (size_t i = 0; i < run.glyphs.size(); ++i)
        {
            const UChar32 c = characterAt(markStack, run.clusters[i]);
            if (c == 'a' || c == 'x' || c == 'b')
                continue;
            SCOPED_TRACE(testing::Message() << std::hex << c);
            ++marks;
            SkRect ink;
            run.font.measureText(&run.glyphs[i], sizeof(SkGlyphID), SkTextEncoding::kGlyphID, &ink);
            const size_t offset = run.clusters[i];
            const UChar32 letter = offset < markStack.find('x') ? 'a' : offset < markStack.find('b') ? 'x' : 'b';
            const auto [left, right] = letters[letter];
            const float centre = run.positions[i].fX + ink.centerX();
            EXPECT_GT(centre, left);
            EXPECT_LT(centre, right);
        }
    EXPECT_GE(marks, 6); // a and its acute may be drawn as the one glyph á
}

// A fallback face takes the weight of the face it stands in for, whatever weight the request names: regular marks
// beside regular letters, bold beside bold. A face tells its own weight, a variable one where it stands on its axis.
TEST(SkShaper, FallbackFacesTakeTheWeightOfTheirLine)
{
    const sk_sp<SkTypeface> book = SkTypeface::MakeDefault();
    const sk_sp<SkTypeface> bold = SkFontMgr::RefDefault()->matchFamilyStyle("DejaVu Sans", SkFontStyle(700, 5, SkFontStyle::kUpright_Slant));
    ASSERT_TRUE(bold);
    EXPECT_EQ(book->fontStyle().weight(), 400);
    EXPECT_EQ(bold->fontStyle().weight(), 700);
    EXPECT_EQ(atPosition(*variableFace(), { { wght, 300 } })->fontStyle().weight(), 300);
    for (const auto& [face, weight] : { std::pair { book, 400 }, std::pair { bold, 700 } })
    {
        SCOPED_TRACE(weight);
        // The shaper's request names weight 700 (SkShaper's "Times" request) for both.
        const RecordingHandler h = shape(markStack, SkFont(face, 20));
        int borrowed = 0;
        for (const RecordedRun& run : h.runs)
            if (run.family == "Noto Sans")
            {
                ++borrowed;
                EXPECT_EQ(run.font.getTypeface()->fontStyle().weight(), weight);
            }
        EXPECT_GT(borrowed, 0);
    }
}
