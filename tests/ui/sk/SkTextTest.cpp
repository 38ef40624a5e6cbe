#include "ui/sk/PixelCheck.h"

#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkFont.h"
#include "ui/sk/SkFontMgr.h"
#include "ui/sk/SkShaper.h"
#include "ui/sk/SkTextBlob.h"
#include "ui/sk/SkTypeface.h"

#include "base/HostileEntries.h"
#include "base/SandboxedHome.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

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
    std::string family;
    uint8_t level;
    size_t begin;
    size_t end;
    std::vector<SkGlyphID> glyphs;
    std::vector<SkPoint> positions;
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
        run.family = family.str();
        run.level = info.fBidiLevel;
        run.begin = info.utf8Range.begin();
        run.end = info.utf8Range.end();
        run.advance = info.fAdvance.fX;
        run.glyphs.resize(info.glyphCount);
        run.positions.resize(info.glyphCount);
        clusters.resize(info.glyphCount);
        return { run.glyphs.data(), run.positions.data(), nullptr, clusters.data(), { pen, 0 } };
    }
    void commitRunBuffer(const RunInfo& info) override
    {
        calls.push_back("commitRunBuffer");
        pen += info.fAdvance.fX;
    }
    void commitLine() override { calls.push_back("commitLine"); }

private:
    std::vector<uint32_t> clusters;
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
