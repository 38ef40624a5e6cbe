#include "ui/sk/PixelCheck.h"

#include "ui/sk/SkCanvas.h"
#include "ui/sk/textlayout/FontCollection.h"
#include "ui/sk/textlayout/ParagraphBuilder.h"
#include "ui/sk/textlayout/TypefaceFontProvider.h"

#include <gtest/gtest.h>

#include <algorithm>

// The paragraph classes: wrapping at ICU break opportunities, hard breaks, the one-line ellipsis,
// alignment and family look-up through the collection.
namespace
{
using namespace skia::textlayout;

sk_sp<FontCollection> collection()
{
    auto c = sk_make_sp<FontCollection>();
    c->setDefaultFontManager(SkFontMgr::RefDefault());
    return c;
}

std::unique_ptr<Paragraph> build(const std::string& text, float size, bool ellipsis = false,
                                 std::vector<SkString> families = { SkString("DejaVu Sans") },
                                 TextDirection direction = TextDirection::kLtr)
{
    ParagraphStyle style;
    style.setTextDirection(direction);
    if (ellipsis)
        style.setEllipsis(u"\u2026");
    auto builder = ParagraphBuilder::make(style, collection());
    TextStyle ts;
    ts.setFontFamilies(std::move(families));
    ts.setFontSize(size);
    ts.setColor(SK_ColorBLACK);
    builder->pushStyle(ts);
    builder->addText(text.c_str());
    builder->pop();
    return builder->Build();
}

const std::string longText =
    "Requantisation to fewer bits adds noise; dither makes that noise independent of the signal, and noise "
    "shaping moves it where the ear is least sensitive. Auto blanking mutes silence exactly. (200 chars)";
} // namespace

TEST(Paragraph, WrapsAtBreakOpportunitiesWithinTheWidth)
{
    auto p = build(longText, 12);
    p->layout(100);
    ASSERT_GT(p->lineNumber(), 5u);
    EXPECT_LE(p->getLongestLine(), 100.001f);
    EXPECT_FLOAT_EQ(p->getMaxWidth(), 100);
    std::string joined;
    for (size_t i = 0; i < p->lineNumber(); ++i)
    {
        const std::string line = p->lineText(i);
        joined += line;
        // Lines end at a space or the text's end: no word is split.
        if (i + 1 < p->lineNumber())
        {
            EXPECT_EQ(line.back(), ' ') << line;
        }
    }
    EXPECT_EQ(joined, longText);
    SkFontMetrics m;
    SkFont(nullptr, 12).getMetrics(&m);
    EXPECT_NEAR(p->getHeight(), p->lineNumber() * (m.fDescent - m.fAscent + m.fLeading), 0.01f);

    // Wider: fewer lines; one line when there is room for everything.
    p->layout(300);
    EXPECT_LT(p->lineNumber(), 6u);
    p->layout(100000);
    EXPECT_EQ(p->lineNumber(), 1u);
    EXPECT_FLOAT_EQ(p->getLongestLine(), p->getMaxIntrinsicWidth());
}

// A word wider than the width is broken between characters: every line but the last is filled as far
// as it fits, no line is wider than the width, and the text after the word goes on normally.
TEST(Paragraph, AWordWiderThanTheLineBreaksBetweenCharacters)
{
    const std::string word = "Supercalifragilisticexpialidocious\u00e9\u0301Requantisation";
    const std::string text = "Go " + word + " now and then";
    auto p = build(text, 12);
    p->layout(60);
    ASSERT_GT(p->lineNumber(), 3u);
    EXPECT_LE(p->getLongestLine(), 60.001f);
    std::string joined;
    for (size_t i = 0; i < p->lineNumber(); ++i)
        joined += p->lineText(i);
    EXPECT_EQ(joined, text);
    EXPECT_EQ(p->lineText(0), "Go ") << "the word starts a line of its own";
    // A line ending inside the word (no space in it) would overflow with the next line's first character.
    for (size_t i = 1; i + 1 < p->lineNumber(); ++i)
    {
        const std::string line = p->lineText(i), next = p->lineText(i + 1);
        if (line.find(' ') != std::string::npos)
            continue;
        // The next line's first character with the accent that belongs to it.
        size_t lead = (static_cast<unsigned char>(next[0]) & 0x80) == 0 ? 1 : 2;
        if (next.compare(lead, 2, "\u0301") == 0)
            lead += 2;
        auto longer = build(line + next.substr(0, lead), 12);
        longer->layout(100000);
        EXPECT_GT(longer->getLongestLine(), 60.0f) << line;
    }
    // A combining accent stays with its letter.
    for (size_t i = 0; i < p->lineNumber(); ++i)
        EXPECT_NE(p->lineText(i).rfind("\u0301", 0), 0u) << "line " << i << " starts with a combining mark";

    // One character wider than the width still takes a line, one character to a line.
    auto narrow = build("WWW", 40);
    narrow->layout(5);
    ASSERT_EQ(narrow->lineNumber(), 3u);
    EXPECT_EQ(narrow->lineText(1), "W");
}

// Wrapped text of either direction keeps every glyph of every line within the width; the space a line
// ends in lies after its glyphs, past the width, also where the line breaks inside a right-to-left run
// (before them, it would push them on by its own width).
TEST(Paragraph, WrappedLinesOfEitherDirectionKeepTheirGlyphsWithinTheWidth)
{
    const std::string hebrew = "שלום עולם זהו טקסט ארוך מאוד שנשבר לשורות רבות בתוך הרוחב של השורה";
    const std::string arabic = "مرحبا بالعالم هذا نص طويل جدا ينكسر إلى أسطر كثيرة داخل عرض السطر";
    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        { "left to right", longText },
        { "Hebrew", hebrew },
        { "Arabic", arabic },
        { "Hebrew after Latin", "Noise shaping \u2013 " + hebrew },
        { "Arabic after Latin", "Noise shaping \u2013 " + arabic },
    };
    const auto box = [](const Paragraph& p, size_t codePoint) {
        const auto boxes = p.getRectsForRange(unsigned(codePoint), unsigned(codePoint + 1), RectHeightStyle::kTight,
                                              RectWidthStyle::kTight);
        return boxes.empty() ? SkRect::MakeEmpty() : boxes.front().rect;
    };
    const auto codePoints = [](const std::string& text) {
        return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xc0) != 0x80; }));
    };
    for (const Case& c : cases)
        for (const float width : { 90.0f, 140.0f })
        {
            SCOPED_TRACE(testing::Message() << c.what << " in " << width);
            auto p = build(c.text, 12);
            p->layout(width);
            ASSERT_GT(p->lineNumber(), 2u);
            size_t lineStart = 0;
            for (size_t l = 0; l < p->lineNumber(); ++l)
            {
                const std::string line = p->lineText(l);
                const size_t trimmed = line.find_last_not_of(' ') + 1;
                const size_t visible = lineStart + codePoints(line.substr(0, trimmed));
                const size_t lineEnd = lineStart + codePoints(line);
                float right = 0;
                for (size_t i = lineStart; i < visible; ++i)
                {
                    const SkRect glyph = box(*p, i);
                    EXPECT_GE(glyph.fLeft, -0.001f) << "line " << l << ", code point " << i;
                    EXPECT_LE(glyph.fRight, width + 0.001f) << "line " << l << ", code point " << i;
                    right = std::max(right, glyph.fRight);
                }
                for (size_t i = visible; i < lineEnd; ++i)
                    EXPECT_GE(box(*p, i).fLeft, right - 0.001f) << "the space ending line " << l << " lies after its glyphs";
                lineStart = lineEnd;
            }
        }
}

TEST(Paragraph, HardBreaksStartLinesAndEmptyLinesKeepTheirHeight)
{
    auto p = build("A\n\nB\n", 10);
    p->layout(200);
    ASSERT_EQ(p->lineNumber(), 4u);
    EXPECT_EQ(p->lineText(0), "A");
    EXPECT_EQ(p->lineText(1), "");
    EXPECT_EQ(p->lineText(2), "B");
    EXPECT_NEAR(p->getHeight(), 4 * SkFont(nullptr, 10).getSpacing(), 0.01f);
}

// Every system's breaks start lines as LF does, in either direction and with either base direction: CR LF (one
// break), a lone CR, VT, FF, NEL and the line and paragraph separators; none is drawn.
TEST(Paragraph, BreaksOfEverySystemStartLinesAsLineFeedsDo)
{
    const std::string breaks[] = { "\r\n", "\r", "\x0b", "\x0c", "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9" };
    const std::pair<std::string, std::string> words[] = { { "A", "B" }, { "\xd7\xa9\xd7\x9c", "\xd7\x95\xd7\x9d" } };
    const auto pixels = [](const Paragraph& p) {
        TestRaster raster(220, 80);
        raster.canvas()->clear(SK_ColorWHITE);
        p.paint(raster.canvas(), 5, 5);
        return raster.words();
    };
    for (const TextDirection direction : { TextDirection::kLtr, TextDirection::kRtl })
        for (const auto& [first, second] : words)
        {
            auto lineFeeds = build(first + "\n\n" + second + "\n", 10, false, { SkString("DejaVu Sans") }, direction);
            lineFeeds->layout(200);
            std::vector<std::string> texts;
            for (const std::string& b : breaks)
                texts.push_back(first + b + b + second + b);
            texts.push_back(first + "\r\n\r" + second + "\xe2\x80\xa9");
            for (const std::string& text : texts)
            {
                SCOPED_TRACE(testing::PrintToString(text) + (direction == TextDirection::kRtl ? " right to left" : ""));
                auto p = build(text, 10, false, { SkString("DejaVu Sans") }, direction);
                p->layout(200);
                ASSERT_EQ(p->lineNumber(), 4u);
                EXPECT_EQ(p->lineText(0), first);
                EXPECT_EQ(p->lineText(1), "");
                EXPECT_EQ(p->lineText(2), second);
                EXPECT_EQ(p->getLongestLine(), lineFeeds->getLongestLine());
                EXPECT_EQ(p->getHeight(), lineFeeds->getHeight());
                EXPECT_EQ(pixels(*p), pixels(*lineFeeds));
            }
        }
}

// A forced strut measures every line by its font alone: a line a taller fallback face draws (Thai in Garuda,
// Tamil in Lohit Tamil) keeps the strut's height and baseline, wrapped, broken or ending in the ellipsis. An
// enabled strut not forced only sets the least height; without one a line grows with its tallest face, as a
// browser row or a menu item wants it.
TEST(Paragraph, ForcedStrutHoldsEveryLineToItsFont)
{
    const std::string thai = "\u0e17\u0e35\u0e48\u0e19\u0e35\u0e48 \u0e1b\u0e39\u0e48 \u0e0e\u0e35\u0e01\u0e32";
    const std::string tamil = "\u0bb5\u0ba3\u0b95\u0bcd\u0b95\u0bae\u0bcd \u0ba4\u0bae\u0bbf\u0bb4\u0bcd";
    struct Case
    {
        std::string text;
        bool ellipsis;
        float width;
        size_t lines;
        bool taller; // drawn by a face taller than the strut's
    };
    const Case cases[] = {
        { "Warm gjpy", false, 1000, 1, false },
        { thai, false, 1000, 1, true },
        { tamil, false, 1000, 1, true },
        { "Warm " + thai, false, 1000, 1, true },
        { thai + " " + thai + " " + tamil, true, 60, 1, true },
        { thai + "\nWarm\n" + tamil, false, 1000, 3, true },
        { thai + " " + tamil + " " + thai, false, 70, 4, true },
    };
    const SkFont strutFont(SkFontMgr::RefDefault()->matchFamilyStyle("DejaVu Sans", SkFontStyle()), 14.5f);
    SkFontMetrics m;
    strutFont.getMetrics(&m);
    const float ascent = -m.fAscent + m.fLeading * 0.5f, lineHeight = ascent + m.fDescent + m.fLeading * 0.5f;
    const auto build = [](const Case& c, bool enabled, bool forced) {
        ParagraphStyle style;
        if (c.ellipsis)
            style.setEllipsis(u"\u2026");
        StrutStyle strut;
        strut.setFontFamilies({ SkString("DejaVu Sans") });
        strut.setFontSize(14.5f);
        strut.setStrutEnabled(enabled);
        strut.setForceStrutHeight(forced);
        style.setStrutStyle(strut);
        auto builder = ParagraphBuilder::make(style, collection());
        TextStyle ts;
        ts.setFontFamilies({ SkString("DejaVu Sans") });
        ts.setFontSize(14.5f);
        builder->pushStyle(ts);
        builder->addText(c.text.c_str());
        auto p = builder->Build();
        p->layout(c.width);
        return p;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto forced = build(c, true, true);
        ASSERT_EQ(forced->lineNumber(), c.lines);
        EXPECT_FLOAT_EQ(forced->getAlphabeticBaseline(), ascent);
        EXPECT_FLOAT_EQ(forced->getHeight(), float(c.lines) * lineHeight);
        const auto boxes = forced->getRectsForRange(0, 1, RectHeightStyle::kTight, RectWidthStyle::kTight);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FLOAT_EQ(boxes.front().rect.fTop, 0.0f);
        EXPECT_FLOAT_EQ(boxes.front().rect.fBottom, lineHeight);

        const auto least = build(c, true, false), none = build(c, false, false);
        EXPECT_EQ(least->getHeight() > forced->getHeight(), c.taller);
        EXPECT_EQ(none->getHeight(), least->getHeight());
        EXPECT_EQ(none->getAlphabeticBaseline() > ascent, c.taller);
    }
}

// A forced strut with an ink box (a one-line field's inside, from the line's top) draws the faces other than the
// strut's as large as their ascent, descent and ink fit in the box, about the strut's baseline: Thai tone marks
// stacked over upper vowels (Loma, Garuda, Noto Sans Thai), Khmer subscripts and upper vowels (Khmer OS), Myanmar
// marks above and below (Padauk) show inside the box at 100 % and 200 %, every mark drawn, while the Latin before
// them keeps its pixels and the line its baseline; so does Tamil (Lohit Tamil, Noto Sans Tamil), whose tallest
// letters reach a row past it, while a face that fits keeps its size.
TEST(Paragraph, InkBoxHoldsEveryFacesMarksInsideIt)
{
    const std::string thai = "\u0e44\u0e21\u0e48 \u0e41\u0e21\u0e48 \u0e1e\u0e48\u0e2d \u0e1b\u0e39\u0e48 \u0e17\u0e35\u0e48 "
                             "\u0e19\u0e49\u0e33 \u0e01\u0e34\u0e4a\u0e01 \u0e0e\u0e38";
    const std::string khmer = "\u1781\u17d2\u1798\u17c2\u179a \u179f\u17d2\u178f\u17d2\u179a\u17b8 \u1780\u17bb\u17c6\u1796\u17d2\u1799\u17bc\u1791\u17d0\u179a";
    const std::string myanmar = "\u1019\u103c\u1014\u103a\u1019\u102c \u1000\u103c\u102d\u102f\u1038 \u1015\u103b\u1031\u102c\u103a \u1000\u1019\u1039\u1018\u102c";
    const std::string tamil = "\u0bb5\u0ba3\u0b95\u0bcd\u0b95\u0bae\u0bcd \u0ba4\u0bae\u0bbf\u0bb4\u0bcd \u0b9e\u0bc2 \u0bb8\u0bcd\u0bb0\u0bc0";
    const struct Row
    {
        const char* family;
        std::string text;
        bool fits; // drawn at its size without the box
    } rows[] = {
        { "Loma", thai, false },         { "Garuda", thai, false },     { "Noto Sans Thai", thai, false },
        { "Khmer OS", khmer, false },    { "Padauk", myanmar, false },  { "Lohit Tamil", tamil, false },
        { "Noto Sans Tamil", tamil, false },
        { "Noto Sans Thai", "\u0e01\u0e32\u0e19\u0e32 \u0e2b\u0e19\u0e32", true }, // no mark above or below: its size kept
    };
    const float size = 14.5f, inkTop = 2, inkBottom = 18, top = 12; // as in a one-line field
    const auto build = [&](const std::string& family, const std::string& text, bool boxed) {
        ParagraphStyle style;
        StrutStyle strut;
        strut.setFontFamilies({ SkString("DejaVu Sans") });
        strut.setFontSize(size);
        strut.setStrutEnabled(true);
        strut.setForceStrutHeight(true);
        if (boxed)
            strut.setInkBox(inkTop, inkBottom);
        style.setStrutStyle(strut);
        auto builder = ParagraphBuilder::make(style, collection());
        TextStyle latin;
        latin.setFontFamilies({ SkString("DejaVu Sans") });
        latin.setFontSize(size);
        latin.setColor(SK_ColorBLACK);
        builder->pushStyle(latin);
        builder->addText("Hg ");
        if (!text.empty())
        {
            TextStyle other = latin;
            other.setFontFamilies({ SkString(family.c_str()) });
            builder->pushStyle(other);
            builder->addText(text.c_str());
            builder->pop();
        }
        auto p = builder->Build();
        p->layout(1000);
        return p;
    };
    // The first and last row with ink from column fromX on, in device pixels, drawn without a clip with the line's
    // top at top.
    const auto inkRows = [&](const Paragraph& p, int scale, TestRaster& raster, int fromX = 0) {
        raster.canvas()->clear(0);
        raster.canvas()->save();
        raster.canvas()->scale(float(scale), float(scale));
        p.paint(raster.canvas(), 2, top);
        raster.canvas()->restore();
        int first = raster.height(), last = -1;
        for (int y = 0; y < raster.height(); ++y)
            for (int x = fromX; x < raster.width(); ++x)
                if ((raster.at(x, y) >> 24) != 0)
                {
                    first = std::min(first, y);
                    last = y;
                }
        return std::pair { first, last };
    };
    const auto latinOnly = build("", "", true);
    const float hgWidth = SkFont(SkFontMgr::RefDefault()->matchFamilyStyle("DejaVu Sans", SkFontStyle()), size).measureText("Hg", 2, SkTextEncoding::kUTF8);
    for (const int scale : { 1, 2 })
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(row.family) + " at " + std::to_string(scale * 100) + " %");
            ASSERT_TRUE(SkFontMgr::RefDefault()->matchFamilyStyle(row.family, SkFontStyle())) << "the test fonts lack it";
            const auto boxed = build(row.family, row.text, true), free = build(row.family, row.text, false);
            EXPECT_FLOAT_EQ(boxed->getAlphabeticBaseline(), latinOnly->getAlphabeticBaseline());
            EXPECT_FLOAT_EQ(boxed->getHeight(), latinOnly->getHeight());

            TestRaster raster(700 * scale, 60 * scale), unboxed(700 * scale, 60 * scale), latin(700 * scale, 60 * scale);
            const auto [first, last] = inkRows(*boxed, scale, raster);
            EXPECT_GE(first, int((top + inkTop) * float(scale)));
            EXPECT_LT(last, int((top + inkBottom) * float(scale)));
            // A face whose ink fits keeps its size; one reaching past is drawn smaller, not cut: it keeps at least
            // half its height.
            const int otherFrom = int((2 + hgWidth) * float(scale)) + 1;
            const auto [freeFirst, freeLast] = inkRows(*free, scale, unboxed, otherFrom);
            const auto [otherFirst, otherLast] = inkRows(*boxed, scale, raster, otherFrom);
            const bool fits = freeFirst >= int((top + inkTop) * float(scale)) && freeLast < int((top + inkBottom) * float(scale));
            EXPECT_EQ(fits, row.fits);
            if (fits)
                EXPECT_EQ(raster.words(), unboxed.words());
            else
                EXPECT_GE(float(otherLast - otherFirst), 0.5f * float(freeLast - freeFirst));
            // The Latin keeps its pixels, up to where the other face begins.
            inkRows(*latinOnly, scale, latin);
            const int latinEnd = int((2 + hgWidth) * float(scale));
            int moved = 0;
            for (int y = 0; y < raster.height(); ++y)
                for (int x = 0; x < latinEnd; ++x)
                    moved += raster.at(x, y) != latin.at(x, y);
            EXPECT_EQ(moved, 0);
        }

    // Every face beside the Latin, each in a band as tall as the box, at both scales.
    for (const int scale : { 1, 2 })
    {
        const int band = 24;
        TestRaster r(420 * scale, int(std::size(rows)) * band * scale);
        r.canvas()->clear(SK_ColorWHITE);
        r.canvas()->scale(float(scale), float(scale));
        SkPaint inside;
        inside.setColor(0xffdde6ee);
        for (size_t i = 0; i < std::size(rows); ++i)
        {
            const float y = float(i) * float(band) + 2;
            r.canvas()->drawRect(SkRect::MakeXYWH(0, y + inkTop, 420, inkBottom - inkTop), inside);
            build(rows[i].family, rows[i].text, true)->paint(r.canvas(), 4, y);
        }
        EXPECT_GOLDEN(r, scale == 1 ? "paragraph_ink_box_faces" : "paragraph_ink_box_faces_200");
    }
}

TEST(Paragraph, EllipsisKeepsOneLineThatFits)
{
    struct Case
    {
        std::string text;
        float width;
        std::string expectedEnd;
    };
    const Case cases[] = {
        { longText, 100, "\u2026" },
        { "short", 100, "short" },
        { "two\nlines", 100, "two\u2026" },
        { "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xED\x94\x84\xEB\xA6\xAC\xEC\x85\x8B \xEC\x9D\xB4\xEB\xA6\x84 \xEB\xAA\xA9\xEB\xA1\x9D", 60, "\u2026" },
        { "WWWWWWWWWW", 5, "\u2026" }, // not even one character fits: the ellipsis alone
    };
    for (const Case& c : cases)
    {
        auto p = build(c.text, 12, true);
        p->layout(c.width);
        ASSERT_EQ(p->lineNumber(), 1u) << c.text;
        const std::string line = p->lineText(0);
        EXPECT_EQ(line.substr(line.size() - c.expectedEnd.size()), c.expectedEnd) << c.text;
        if (c.width > 10)
        {
            EXPECT_LE(p->getLongestLine(), c.width + 0.001f) << c.text;
        }
    }
}

TEST(Paragraph, AlignmentPlacesEachLineInTheWidth)
{
    TestRaster r(120, 20);
    for (const auto& [align, expectedLeft] : { std::pair { TextAlign::kLeft, 0.0f }, std::pair { TextAlign::kCenter, 0.5f }, std::pair { TextAlign::kRight, 1.0f } })
    {
        auto p = build("Mid", 12);
        p->updateTextAlign(align);
        p->layout(120);
        r.canvas()->clear(SK_ColorWHITE);
        p->paint(r.canvas(), 0, 0);
        int firstInk = -1;
        for (int x = 0; x < 120 && firstInk < 0; ++x)
            for (int y = 0; y < 20; ++y)
                if (r.at(x, y) != 0xFFFFFFFF)
                {
                    firstInk = x;
                    break;
                }
        const float expected = (120 - p->getLongestLine()) * expectedLeft;
        EXPECT_NEAR(firstInk, expected, 2.5f) << int(align);
    }
}

TEST(Paragraph, FamiliesResolveThroughTheProviderThenTheDefaultFace)
{
    auto provider = sk_make_sp<TypefaceFontProvider>();
    const sk_sp<SkTypeface> wqy = SkFontMgr::RefDefault()->matchFamilyStyle("WenQuanYi Micro Hei", SkFontStyle());
    ASSERT_TRUE(wqy);
    EXPECT_EQ(provider->registerTypeface(wqy, SkString("OurFamily")), 1u);
    EXPECT_EQ(provider->registerTypeface(nullptr, SkString("Missing")), 0u);
    FontCollection c;
    c.setAssetFontManager(provider);
    c.setDefaultFontManager(SkFontMgr::RefDefault());
    EXPECT_EQ(c.findTypeface({ SkString("OurFamily") }, SkFontStyle()), wqy);
    EXPECT_EQ(c.findTypeface({ SkString("Missing") }, SkFontStyle()), SkTypeface::MakeDefault());
    EXPECT_EQ(c.findTypeface({ SkString("No Such Family Anywhere") }, SkFontStyle()), SkTypeface::MakeDefault());
}

TEST(Paragraph, PaintsWrappedMixedScriptText)
{
    TestRaster r(220, 110);
    r.canvas()->clear(SK_ColorWHITE);
    auto p = build("Noise shaping moves the error where the ear is least sensitive. \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
                   "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",
                   13);
    p->updateTextAlign(TextAlign::kCenter);
    p->layout(200);
    p->paint(r.canvas(), 10, 5);
    EXPECT_GOLDEN(r, "paragraph_wrapped");
}

// Queries count code points: "ö" is two bytes but one position, so positions after it would be off
// by one if bytes leaked through.
TEST(Paragraph, RangeBoxesTileTheLineInCodePoints)
{
    const std::string text = "Hello w\xc3\xb6rld";
    auto p = build(text, 14.5f);
    p->layout(10000);
    const unsigned length = 11;
    float previousRight = 0;
    for (unsigned i = 0; i < length; ++i)
    {
        const auto boxes = p->getRectsForRange(i, i + 1, RectHeightStyle::kTight, RectWidthStyle::kTight);
        ASSERT_EQ(boxes.size(), 1u) << i;
        EXPECT_FLOAT_EQ(boxes[0].rect.fLeft, previousRight) << i;
        EXPECT_GT(boxes[0].rect.width(), 0.0f) << i;
        EXPECT_FLOAT_EQ(boxes[0].rect.fTop, 0.0f);
        EXPECT_FLOAT_EQ(boxes[0].rect.fBottom, p->getHeight());
        previousRight = boxes[0].rect.fRight;
    }
    const auto whole = p->getRectsForRange(0, length, RectHeightStyle::kTight, RectWidthStyle::kTight);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_FLOAT_EQ(whole[0].rect.fRight, previousRight);
    EXPECT_NEAR(whole[0].rect.fRight, p->getMaxIntrinsicWidth(), 1e-3f);
    EXPECT_TRUE(p->getRectsForRange(3, 3, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());
    EXPECT_TRUE(p->getRectsForRange(length, length + 4, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());
}

TEST(Paragraph, GlyphPositionIsTheNearestGlyphEdge)
{
    auto p = build("Hello w\xc3\xb6rld", 14.5f);
    p->layout(10000);
    const auto box = [&](unsigned i) {
        return p->getRectsForRange(i, i + 1, RectHeightStyle::kTight, RectWidthStyle::kTight).at(0).rect;
    };
    struct Case
    {
        float x;
        float y;
        int32_t position;
    };
    const Case cases[] = {
        { -20.0f, 5.0f, 0 },
        { box(0).centerX() - 0.5f, 5.0f, 0 },
        { box(0).centerX() + 0.5f, 5.0f, 1 },
        { box(7).centerX() + 0.5f, 5.0f, 8 }, // after "ö"
        { box(8).fLeft + 0.5f, 5.0f, 8 },
        { 5000.0f, 5.0f, 11 },
        { box(4).centerX() + 0.5f, -30.0f, 5 }, // above the text: the first line
        { box(4).centerX() + 0.5f, 300.0f, 5 }, // below it: the last
    };
    for (const Case& c : cases)
        EXPECT_EQ(p->getGlyphPositionAtCoordinate(c.x, c.y).position, c.position) << c.x << ", " << c.y;

    auto wrapped = build("one two three", 14.5f);
    wrapped->layout(wrapped->getMaxIntrinsicWidth() * 0.6f);
    ASSERT_EQ(wrapped->lineNumber(), 2u);
    EXPECT_EQ(wrapped->getGlyphPositionAtCoordinate(-1.0f, wrapped->getHeight() - 1.0f).position, 8);
}

TEST(Paragraph, WordBoundariesAreIcuSegmentsInCodePoints)
{
    auto p = build("Gr\xc3\xbc\xc3\x9f"
                   "e, new preset",
                   14.5f);
    p->layout(10000);
    struct Case
    {
        unsigned offset;
        size_t start;
        size_t end;
    };
    const Case cases[] = {
        { 0, 0, 5 }, { 3, 0, 5 }, { 4, 0, 5 }, // "Grüße"
        { 5, 5, 6 },                           // ","
        { 6, 6, 7 },                           // " "
        { 9, 7, 10 },
        { 12, 11, 17 }, // "new", "preset"
        { 17, 17, 17 },
        { 40, 17, 17 }, // at and past the end
    };
    for (const Case& c : cases)
    {
        const auto range = p->getWordBoundary(c.offset);
        EXPECT_EQ(range.start, c.start) << c.offset;
        EXPECT_EQ(range.end, c.end) << c.offset;
    }
}

TEST(Paragraph, QueriesOnEmptyTextAnswerZero)
{
    auto p = build("", 14.5f);
    p->layout(10000);
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(30.0f, 4.0f).position, 0);
    EXPECT_TRUE(p->getRectsForRange(0, 1, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());
    EXPECT_EQ(p->getWordBoundary(0).start, 0u);
    EXPECT_EQ(p->getWordBoundary(0).end, 0u);
}

// A part between two edges draws what the whole draws there, whatever the directions of its runs, and
// leaves out glyphs well beyond the edges; its drawn range holds every code point with a box between them.
TEST(Paragraph, PartBetweenTwoEdgesDrawsWhatTheWholeDrawsThere)
{
    const std::string hebrew = "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd ";
    const std::string arabic = "\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645 ";
    const std::string texts[] = {
        "Requantisation to fewer bits adds noise; dither makes it independent of the signal",
        hebrew + hebrew + hebrew + hebrew + hebrew,
        arabic + arabic + arabic + arabic,
        "abc " + hebrew + "def " + arabic + "ghi " + hebrew + "jkl",
        hebrew + "120 " + arabic + "2024 " + hebrew + "16 bit " + arabic,
    };
    const float em = 14.5f;
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        auto whole = build(text, em);
        whole->layout(10000);
        const float width = whole->getMaxIntrinsicWidth();
        const int length = int(whole->getDrawnRange().end);
        EXPECT_EQ(whole->getDrawnRange().start, 0u);
        for (const float from : { 0.0f, 0.3f, 0.6f })
        {
            const float left = width * from, right = left + width * 0.3f;
            const auto part = whole->partBetween(left, right);
            const float originX = 10.0f;
            const int rasterWidth = int(width + 2 * originX);
            TestRaster wholeRaster(rasterWidth, 30), partRaster(rasterWidth, 30);
            wholeRaster.canvas()->clear(SK_ColorWHITE);
            partRaster.canvas()->clear(SK_ColorWHITE);
            whole->paint(wholeRaster.canvas(), originX, 5);
            part->paint(partRaster.canvas(), originX, 5);

            // The same glyphs filled as one path with fewer neighbours may round a coverage level apart.
            int worst = 0, inkFarOutside = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < rasterWidth; ++x)
                {
                    const float at = float(x) - originX;
                    if (at >= left && at + 1.0f <= right)
                        worst = std::max(worst, channelDifference(partRaster.at(x, y), wholeRaster.at(x, y)));
                    else if (at + 1.0f < left - 3 * em || at > right + 3 * em)
                        inkFarOutside += partRaster.at(x, y) != 0xffffffffu ? 1 : 0;
                }
            EXPECT_LE(worst, 1) << from;
            EXPECT_EQ(inkFarOutside, 0) << from;

            const auto drawn = part->getDrawnRange();
            for (int i = 0; i < length; ++i)
            {
                const auto boxes = whole->getRectsForRange(unsigned(i), unsigned(i + 1), RectHeightStyle::kTight, RectWidthStyle::kTight);
                if (!boxes.empty() && boxes[0].rect.fRight > left && boxes[0].rect.fLeft < right)
                {
                    EXPECT_GE(i, int(drawn.start)) << from;
                    EXPECT_LT(i, int(drawn.end)) << from;
                }
            }
            EXPECT_LT(drawn.end - drawn.start, size_t(length)) << from;
        }
    }
}

// A part of a builder keeps each byte in its style and leaves the rest out.
TEST(Paragraph, BuilderPartKeepsTheStylesOfItsBytes)
{
    auto builder = ParagraphBuilder::make(ParagraphStyle(), collection());
    TextStyle small, large;
    small.setFontSize(10);
    large.setFontSize(20);
    builder->pushStyle(small);
    builder->addText("abc");
    builder->pop();
    builder->pushStyle(large);
    builder->addText("\u05e9\u05dc\u05d5\u05dd");
    builder->pop();

    const ParagraphBuilder part = builder->part(2, 7);
    EXPECT_EQ(part.text(), "c\u05e9\u05dc");
    ASSERT_EQ(part.styledRanges().size(), 2u);
    EXPECT_EQ(part.styledRanges()[0].begin, 0u);
    EXPECT_EQ(part.styledRanges()[0].end, 1u);
    EXPECT_FLOAT_EQ(part.styledRanges()[0].style.getFontSize(), 10.0f);
    EXPECT_EQ(part.styledRanges()[1].begin, 1u);
    EXPECT_EQ(part.styledRanges()[1].end, 5u);
    EXPECT_FLOAT_EQ(part.styledRanges()[1].style.getFontSize(), 20.0f);
    EXPECT_TRUE(builder->part(5, 5).text().empty());
    EXPECT_EQ(builder->part(3, 100).text(), "\u05e9\u05dc\u05d5\u05dd");
}

// Lines as rows, titles and headers draw them, at 100 % and 200 %, in regular and bold: Myanmar names and notes
// isolated beside "–" (no missing glyph where the isolates stand, in Padauk either), stacks of combining marks whose
// marks DejaVu Sans lacks (drawn from Noto Sans over their letters), and CJK and borrowed marks in the weight of the
// line they stand in.
TEST(Paragraph, IgnorablesMarksAndFallbackWeightGoldens)
{
    const std::string fsi = "\xE2\x81\xA8", pdi = "\xE2\x81\xA9", dash = " \xE2\x80\x93 ";
    const std::string myanmar = "\xE1\x80\x99\xE1\x80\xBC\xE1\x80\x94\xE1\x80\xBA\xE1\x80\x99\xE1\x80\xAC";
    const std::string song = "\xE1\x80\x9E\xE1\x80\xAE\xE1\x80\x81\xE1\x80\xBB\xE1\x80\x84\xE1\x80\xBA\xE1\x80\xB8";
    const std::string stacks = "Za\xCC\x81\xCD\xA3\xCD\x90lgo x\xCD\x95\xCC\x82\xCD\xAF e\xCD\xA4\xCD\xA5\xCD\xA6\xCD\xA7 "
                               "o\xCD\xA8\xCD\xA9\xCD\xAA\xCD\xAB\xCD\xAC\xCD\xAD\xCD\xAE";
    const std::string cjk = "Bit Depth \xE5\xB7\xB2\xE4\xBF\x9D\xE5\xAD\x98 16 a\xCD\xA3";
    struct Line
    {
        std::string text;
        int weight;
    };
    struct Case
    {
        const char* golden;
        std::vector<Line> lines;
        int lineHeight; // room for the tallest stack of marks above each line
    };
    const Case cases[] = {
        { "isolated_myanmar",
          { { fsi + myanmar + pdi + dash + fsi + song + " " + myanmar + pdi, 400 },
            { "Edit \xE2\x80\x9C" + fsi + myanmar + pdi + "\xE2\x80\x9D", 700 },
            { fsi + song + pdi + dash + fsi + "Warm" + pdi, 400 } },
          36 },
        { "mark_stacks", { { stacks, 400 }, { stacks, 700 } }, 80 },
        { "fallback_weight", { { cjk, 400 }, { cjk, 700 } }, 36 },
    };
    for (const Case& c : cases)
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE(testing::Message() << c.golden << " at " << scale);
            TestRaster r(260 * scale, c.lineHeight * scale * int(c.lines.size()));
            r.canvas()->clear(SK_ColorWHITE);
            r.canvas()->scale(SkScalar(scale), SkScalar(scale));
            for (size_t i = 0; i < c.lines.size(); ++i)
            {
                auto builder = ParagraphBuilder::make(ParagraphStyle(), collection());
                TextStyle ts;
                ts.setFontFamilies({ SkString("DejaVu Sans") });
                ts.setFontStyle(SkFontStyle(c.lines[i].weight, 5, SkFontStyle::kUpright_Slant));
                ts.setFontSize(15);
                ts.setColor(0xFF203D55);
                builder->pushStyle(ts);
                builder->addText(c.lines[i].text.c_str());
                auto p = builder->Build();
                p->layout(250);
                p->paint(r.canvas(), 5, SkScalar(c.lineHeight - 30 + c.lineHeight * int(i)));
            }
            EXPECT_GOLDEN(r, std::string("text/") + c.golden + (scale == 1 ? "_100" : "_200"));
        }
}
