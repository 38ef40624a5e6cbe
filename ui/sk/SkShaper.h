#pragma once

#include "ui/sk/SkFont.h"
#include "ui/sk/SkFontMgr.h"
#include "ui/sk/SkFontStyle.h"
#include "ui/sk/SkFontTypes.h"
#include "ui/sk/SkTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Shapes UTF-8 text into positioned glyphs with HarfBuzz, split into runs by BiDi level (ICU),
// script (ICU), language and font (the requested face while it has the glyph, else a fallback
// face from the font manager). Results go to a RunHandler, one line at a time, runs in visual order.
class SkShaper
{
public:
    class RunIterator
    {
    public:
        virtual ~RunIterator() = default;
        // Moves to the next run.
        virtual void consume() = 0;
        // UTF-8 offset just past the current run.
        virtual size_t endOfCurrentRun() const = 0;
        virtual bool atEnd() const = 0;
    };
    class FontRunIterator : public RunIterator
    {
    public:
        virtual const SkFont& currentFont() const = 0;
    };
    class BiDiRunIterator : public RunIterator
    {
    public:
        // Even: left to right, odd: right to left.
        virtual uint8_t currentLevel() const = 0;
    };
    class ScriptRunIterator : public RunIterator
    {
    public:
        virtual SkFourByteTag currentScript() const = 0;
    };
    class LanguageRunIterator : public RunIterator
    {
    public:
        virtual const char* currentLanguage() const = 0;
    };

    // bidiLevel 0xFE: the paragraph direction comes from the first strong character, else left to right.
    static std::unique_ptr<BiDiRunIterator> MakeBiDiRunIterator(const char* utf8, size_t utf8Bytes, uint8_t bidiLevel);
    // Characters common to all scripts join the run around them; defaultScript when the text has no script.
    static std::unique_ptr<ScriptRunIterator> MakeScriptRunIterator(const char* utf8, size_t utf8Bytes,
                                                                    SkFourByteTag defaultScript);
    // One run in the language of the process's C++ locale ("en" for the "C" locale).
    static std::unique_ptr<LanguageRunIterator> MakeStdLanguageRunIterator(const char* utf8, size_t utf8Bytes);
    // font while its typeface has the character; otherwise the face fallback finds for it (requestName
    // and requestStyle are hints). Spaces, marks and controls stay with the run they are in.
    static std::unique_ptr<FontRunIterator> MakeFontMgrRunIterator(const char* utf8, size_t utf8Bytes,
                                                                   const SkFont& font, sk_sp<SkFontMgr> fallback,
                                                                   const char* requestName, SkFontStyle requestStyle,
                                                                   const LanguageRunIterator* language);

    // An OpenType feature over the UTF-8 byte range [start, end).
    struct Feature
    {
        SkFourByteTag tag;
        uint32_t value;
        size_t start;
        size_t end;
    };

    class RunHandler
    {
    public:
        struct Range
        {
            size_t fBegin = 0;
            size_t fSize = 0;
            size_t begin() const { return fBegin; }
            size_t size() const { return fSize; }
            size_t end() const { return fBegin + fSize; }
        };
        struct RunInfo
        {
            const SkFont& fFont;
            uint8_t fBidiLevel;
            SkVector fAdvance;
            size_t glyphCount;
            Range utf8Range;
        };
        struct Buffer
        {
            SkGlyphID* glyphs;
            SkPoint* positions;
            SkPoint* offsets;   // may be null: offsets are then added to positions
            uint32_t* clusters; // UTF-8 offsets into the whole text; may be null
            SkPoint point;      // where the run starts
        };

        virtual ~RunHandler() = default;
        virtual void beginLine() = 0;
        virtual void runInfo(const RunInfo& info) = 0;
        virtual void commitRunInfo() = 0;
        virtual Buffer runBuffer(const RunInfo& info) = 0;
        virtual void commitRunBuffer(const RunInfo& info) = 0;
        virtual void commitLine() = 0;
    };

    static std::unique_ptr<SkShaper> Make(sk_sp<SkFontMgr> fontMgr = nullptr);
    // Drops the shaping caches; nothing is kept between calls here, so there is nothing to drop.
    static void PurgeCaches() {}

    // Shapes the text as one line (the width only bounds nothing: callers pass a width no UI text
    // reaches); line breaks are the paragraph's job.
    void shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
               ScriptRunIterator& script, LanguageRunIterator& language, const Feature* features,
               size_t featuresSize, SkScalar width, RunHandler* handler) const;

private:
    SkShaper() = default;
};
