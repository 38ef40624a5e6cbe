#pragma once

#include "ui/sk/SkFont.h"
#include "ui/sk/SkRefCnt.h"
#include "ui/sk/SkTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Positioned glyphs in runs, each run with its font. Plain immutable data: any thread may draw it.
class SkTextBlob : public SkRefCnt
{
public:
    struct Run
    {
        SkFont font;
        std::vector<SkGlyphID> glyphs;
        std::vector<SkPoint> positions;
        std::string utf8;
        std::vector<uint32_t> clusters;
    };

    // The character map's glyphs laid out by their advances (no shaping); null for empty text.
    static sk_sp<SkTextBlob> MakeFromString(const char* text, const SkFont& font);

    const std::vector<Run>& runs() const { return runList; }
    // Ink bounds of every glyph, relative to the blob's origin.
    const SkRect& bounds() const { return inkBounds; }

private:
    friend class SkTextBlobBuilder;
    SkTextBlob(std::vector<Run> runs, SkRect bounds) : runList(std::move(runs)), inkBounds(bounds) {}
    std::vector<Run> runList;
    SkRect inkBounds;
};

class SkTextBlobBuilder
{
public:
    struct RunBuffer
    {
        SkGlyphID* glyphs = nullptr;
        SkScalar* pos = nullptr; // x, y per glyph
        char* utf8text = nullptr;
        uint32_t* clusters = nullptr;
        SkPoint* points() const { return reinterpret_cast<SkPoint*>(pos); }
    };

    // Space for count glyphs with a point each, their UTF-8 text and one cluster per glyph. The
    // buffer stays valid until the next allocation or make().
    const RunBuffer& allocRunTextPos(const SkFont& font, int count, int textByteCount, const SkRect* bounds = nullptr);
    const RunBuffer& allocRunPos(const SkFont& font, int count, const SkRect* bounds = nullptr);
    // Null when nothing was added; the builder is empty afterwards.
    sk_sp<SkTextBlob> make();

private:
    std::vector<SkTextBlob::Run> runs;
    RunBuffer current;
};
