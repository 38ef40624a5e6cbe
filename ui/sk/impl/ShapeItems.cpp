/*
 * Splits UTF-8 text into runs by bidi level, script, language and font, shapes the pieces with
 * HarfBuzz and hands them to a run handler in visual order. The run makers do their work up front
 * and return iterators over stored ends and values. shapeItems() drains four such iterators, cuts
 * the text wherever a run ends and shapes each piece with the whole text as context.
 * SkShaper::shape() then orders the pieces by level and fills the handler's buffers. Run ends and
 * clusters are UTF-8 byte offsets into the whole text.
 */
#include "ui/sk/impl/ShapeItems.h"
#include "ui/sk/impl/TypefaceEngine.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <locale>
#include <set>

namespace
{
// Runs computed up front: run i ends at ends[i] with values[i].
template <typename Base, typename Value>
class PrecomputedRuns : public Base
{
public:
    PrecomputedRuns(std::vector<size_t> runEnds, std::vector<Value> runValues)
        : ends(std::move(runEnds)), values(std::move(runValues))
    {
    }
    // The first call wraps index from the largest size_t to 0. Until then no run is current and
    // endOfCurrentRun() gives 0.
    void consume() override { ++index; }
    size_t endOfCurrentRun() const override { return index < ends.size() ? ends[index] : 0; }
    // True once the last run is current, not after it, so a loop that tests atEnd() and then calls
    // consume() visits each run once: with two runs this is false before the first and on run 0,
    // and true on run 1.
    bool atEnd() const override { return index == beforeFirst ? ends.empty() : index + 1 >= ends.size(); }

protected:
    // The clamp also serves reads before the first consume(), which get the last value;
    // MakeFontMgrRunIterator() may read a language that way. At least one value must exist, which
    // is why the makers below add a run even for empty text.
    const Value& current() const { return values[std::min(index, values.size() - 1)]; }
    std::vector<size_t> ends;
    std::vector<Value> values;
    static constexpr size_t beforeFirst = size_t(-1);
    size_t index = beforeFirst;
};

class BiDiRuns final : public PrecomputedRuns<SkShaper::BiDiRunIterator, uint8_t>
{
public:
    using PrecomputedRuns::PrecomputedRuns;
    uint8_t currentLevel() const override { return current(); }
};

class ScriptRuns final : public PrecomputedRuns<SkShaper::ScriptRunIterator, SkFourByteTag>
{
public:
    using PrecomputedRuns::PrecomputedRuns;
    SkFourByteTag currentScript() const override { return current(); }
};

class LanguageRuns final : public PrecomputedRuns<SkShaper::LanguageRunIterator, std::string>
{
public:
    using PrecomputedRuns::PrecomputedRuns;
    // The pointer is into this iterator's own strings and lasts no longer than they do, so
    // shapeItems() copies the text.
    const char* currentLanguage() const override { return current().c_str(); }
};

class FontRuns final : public PrecomputedRuns<SkShaper::FontRunIterator, SkFont>
{
public:
    using PrecomputedRuns::PrecomputedRuns;
    const SkFont& currentFont() const override { return current(); }
};

// Adds a run, merging it into the previous one when the value is the same.
template <typename Value>
void appendRun(std::vector<size_t>& ends, std::vector<Value>& values, size_t end, const Value& value)
{
    // Ends {4} followed by end 9 with the same value become {9}; with a different value they
    // become {4, 9}. Ends must come in rising order.
    if (!values.empty() && values.back() == value)
        ends.back() = end;
    else
    {
        ends.push_back(end);
        values.push_back(value);
    }
}

bool isMark(UChar32 c)
{
    // Spacing combining marks are not counted, so the font choice treats them as ordinary
    // characters.
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

bool staysWithRun(UChar32 c)
{
    // Spaces and control characters need no face of their own: after the first character of a
    // span, ones the span's face lacks stay with the run before them instead of setting off a
    // fallback search.
    const int8_t type = u_charType(c);
    return u_isUWhiteSpace(c) || isMark(c) || type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || c == 0xFE0F
           || c == 0xFE0E;
}

// Characters that belong to the one before them (marks, joiners, variation selectors, skin tones):
// they stay in its face when it has them, so that the face can join the sequence into one glyph.
bool joinsPrevious(UChar32 c)
{
    // Skin tones are symbols by category, so they are caught through the emoji modifier property;
    // the zero-width joiner comes in as a format character.
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR
           || u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR) || u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER);
}

// Whether the character is drawn as an emoji picture: by default, or asked for by the variation
// selector or skin tone after it.
bool wantsEmojiPresentation(UChar32 c, UChar32 next)
{
    // U+FE0E asks for text and U+FE0F for a picture, overriding the character's default; even a
    // digit counts as emoji before U+FE0F. At the end of a span next is -1, which is neither.
    if (next == 0xFE0E)
        return false;
    if (next == 0xFE0F)
        return u_hasBinaryProperty(c, UCHAR_EMOJI);
    return u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION)
           || (u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER_BASE) && u_hasBinaryProperty(next, UCHAR_EMOJI_MODIFIER));
}

bool hasGlyph(const SkFont& font, UChar32 c)
{
    const SkTypeface* face = font.getTypeface();
    return face != nullptr ? face->unicharToGlyph(c) != 0 : font.unicharToGlyph(c) != 0;
}

// The combining marks that follow the character ending at i, up to end.
std::vector<UChar32> marksAfter(const char* utf8, int32_t i, int32_t end)
{
    // i is a copy, so the caller's position stays put. Joiners, variation selectors and skin tones
    // are passed over without ending the search: after an e, U+200D and U+0301 give U+0301 alone.
    std::vector<UChar32> marks;
    while (i < end)
    {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(utf8), i, end, c);
        if (c < 0 || !joinsPrevious(c))
            break;
        if (isMark(c) && !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            marks.push_back(c);
    }
    return marks;
}

SkFourByteTag tagOfScript(UScriptCode code)
{
    const char* name = uscript_getShortName(code);
    // Script tags are four letters; anything else becomes Zyyy, the code for common script.
    if (name == nullptr || std::char_traits<char>::length(name) != 4)
        return SkSetFourByteTag('Z', 'y', 'y', 'y');
    return SkSetFourByteTag(name[0], name[1], name[2], name[3]);
}

// Whether every character in [begin, end) of the text is default-ignorable.
bool onlyIgnorable(const char* utf8, size_t begin, size_t end)
{
    for (int32_t i = int32_t(begin); i < int32_t(end);)
    {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(utf8), i, int32_t(end), c);
        if (c < 0 || !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            return false;
    }
    // An empty range does not count as ignorable, so a glyph is not hidden for want of characters.
    return end > begin;
}

hb_script_t hbScriptOf(SkFourByteTag tag)
{
    hb_script_t script = hb_script_from_iso15924_tag(tag);
    // HarfBuzz answers a zero tag with its invalid script; such text is shaped as common script
    // instead.
    return script == HB_SCRIPT_INVALID ? HB_SCRIPT_COMMON : script;
}

} // namespace

// Runs ICU's bidi algorithm over a UTF-16 copy of the text and maps the run limits back to UTF-8
// offsets. bidiLevel is the level of the paragraph.
std::unique_ptr<SkShaper::BiDiRunIterator> SkShaper::MakeBiDiRunIterator(const char* utf8, size_t utf8Bytes,
                                                                         uint8_t bidiLevel)
{
    // UTF-16 for ICU, with the UTF-8 offset of every UTF-16 unit.
    std::vector<UChar> utf16;
    // An a followed by U+1F600 takes 5 bytes and three units, giving {0, 1, 1, 5}: both halves of
    // the pair point at the character's start, and the extra last entry lets a limit at the very
    // end be looked up.
    std::vector<size_t> utf8Of;
    for (int32_t i = 0; i < int32_t(utf8Bytes);)
    {
        const size_t start = size_t(i);
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(utf8), i, int32_t(utf8Bytes), c);
        // Ill-formed bytes take part as U+FFFD, since the unchecked append below cannot encode a
        // negative value.
        if (c < 0)
            c = 0xFFFD;
        UChar units[2];
        int32_t n = 0;
        U16_APPEND_UNSAFE(units, n, c);
        for (int32_t k = 0; k < n; ++k)
        {
            utf16.push_back(units[k]);
            utf8Of.push_back(start);
        }
    }
    utf8Of.push_back(utf8Bytes);

    std::vector<size_t> ends;
    std::vector<uint8_t> levels;
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    // ICU keeps a pointer to the text instead of a copy, so utf16 must stay unchanged until
    // ubidi_close().
    ubidi_setPara(bidi, utf16.data(), int32_t(utf16.size()), UBiDiLevel(bidiLevel), nullptr, &status);
    if (U_SUCCESS(status))
    {
        for (int32_t start = 0; start < int32_t(utf16.size());)
        {
            int32_t limit = start;
            UBiDiLevel level = 0;
            ubidi_getLogicalRun(bidi, start, &limit, &level);
            appendRun(ends, levels, utf8Of[size_t(limit)], uint8_t(level));
            start = limit;
        }
    }
    ubidi_close(bidi);
    // Empty text or an ICU failure leaves no runs, and one run then covers everything. Its level
    // is cut to 0 or 1, so ICU's default-direction values 0xFE and 0xFF become left-to-right and
    // right-to-left.
    if (ends.empty())
        appendRun(ends, levels, utf8Bytes, uint8_t(bidiLevel & 1));
    return std::make_unique<BiDiRuns>(std::move(ends), std::move(levels));
}

std::unique_ptr<SkShaper::ScriptRunIterator> SkShaper::MakeScriptRunIterator(const char* utf8, size_t utf8Bytes,
                                                                             SkFourByteTag defaultScript)
{
    // Each character's script; common and inherited characters take the script before them (or,
    // at the start, the first one after them).
    std::vector<size_t> charEnds;
    std::vector<UScriptCode> scripts;
    for (int32_t i = 0; i < int32_t(utf8Bytes);)
    {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(utf8), i, int32_t(utf8Bytes), c);
        UErrorCode status = U_ZERO_ERROR;
        UScriptCode code = c < 0 ? USCRIPT_COMMON : uscript_getScript(c, &status);
        scripts.push_back(U_SUCCESS(status) ? code : USCRIPT_COMMON);
        charEnds.push_back(size_t(i));
    }
    // Characters of unknown script, such as unassigned ones, follow their neighbours just as
    // common and inherited ones do.
    const auto isReal = [](UScriptCode s) { return s != USCRIPT_COMMON && s != USCRIPT_INHERITED && s != USCRIPT_UNKNOWN; };
    const auto firstReal = std::find_if(scripts.begin(), scripts.end(), isReal);
    // Starting from the first real script puts the bracket of "(abc" into the Latin run. Text with
    // no real script, such as "123", becomes one run of defaultScript.
    SkFourByteTag currentTag = firstReal == scripts.end() ? defaultScript : tagOfScript(*firstReal);
    std::vector<size_t> ends;
    std::vector<SkFourByteTag> tags;
    for (size_t k = 0; k < scripts.size(); ++k)
    {
        if (isReal(scripts[k]))
            currentTag = tagOfScript(scripts[k]);
        appendRun(ends, tags, charEnds[k], currentTag);
    }
    if (ends.empty())
        appendRun(ends, tags, utf8Bytes, defaultScript);
    return std::make_unique<ScriptRuns>(std::move(ends), std::move(tags));
}

std::unique_ptr<SkShaper::LanguageRunIterator> SkShaper::MakeStdLanguageRunIterator(const char*, size_t utf8Bytes)
{
    std::string name = std::locale().name();
    // These names carry no language: the plain C locale, and * for a locale without a name.
    if (name == "C" || name == "POSIX" || name == "*" || name.empty())
        name = "en";
    // de_DE.UTF-8 becomes de_DE and then de-DE, the hyphenated form that language tags take.
    name = name.substr(0, name.find_first_of(".@"));
    std::replace(name.begin(), name.end(), '_', '-');
    return std::make_unique<LanguageRuns>(std::vector<size_t> { utf8Bytes }, std::vector<std::string> { name });
}

std::unique_ptr<SkShaper::FontRunIterator> SkShaper::MakeFontMgrRunIterator(const char* utf8, size_t utf8Bytes,
                                                                            const SkFont& font,
                                                                            sk_sp<SkFontMgr> fallback,
                                                                            const char* requestName,
                                                                            SkFontStyle requestStyle,
                                                                            const LanguageRunIterator* language)
{
    // The whole text is one span in one font. Without a language iterator the name is empty, and
    // the ordinary fallback search is then made without a language.
    return makeFontSpanRunIterator(utf8, utf8Bytes, { FontSpan { 0, utf8Bytes, font } }, std::move(fallback),
                                   requestName, requestStyle, language ? language->currentLanguage() : "");
}

// Picks a font for each character and joins neighbours with equal fonts into runs. The order of
// choice is: stay with the sequence before, a colour face for emoji, the span's own face, the last
// fallback found, a new search, and the span's face again when nothing has the character.
// shapeItems() needs rising ends, so the spans must come in text order.
std::unique_ptr<SkShaper::FontRunIterator> makeFontSpanRunIterator(const char* utf8, size_t utf8Bytes,
                                                                   std::vector<FontSpan> spans,
                                                                   sk_sp<SkFontMgr> fallback,
                                                                   const char* requestName, SkFontStyle requestStyle,
                                                                   std::string language)
{
    std::vector<size_t> ends;
    std::vector<SkFont> fonts;
    const char* languages[] = { language.c_str() };
    // The request fontconfig knows as emoji: faces with colour glyphs first.
    const char* emojiLanguages[] = { "und-Zsye" };
    for (const FontSpan& span : spans)
    {
        const size_t spanEnd = std::min(span.end, utf8Bytes);
        const sk_sp<SkTypeface> requested = span.font.refTypefaceOrDefault();
        // A fallback face of the span's own weight, whatever weight was asked for: one weight in a line.
        const SkFontStyle style(requested ? requested->fontStyle().weight() : requestStyle.weight(),
                                requestStyle.width(), requestStyle.slant());
        // These fonts carry over from character to character: current is the one in use, while
        // lastFallback and lastEmoji hold the latest faces found, so a stretch of foreign text or
        // emoji need not search for every character. They start afresh with each span.
        SkFont current = span.font;
        SkFont lastFallback = span.font;
        SkFont lastEmoji = span.font;
        bool haveEmoji = false;
        // A face with colour glyphs for an emoji picture, else none (the text face draws it then).
        const auto emojiFace = [&](UChar32 c) {
            if (haveEmoji && hasGlyph(lastEmoji, c))
                return true;
            const sk_sp<SkTypeface> found =
                fallback ? fallback->matchFamilyStyleCharacter(requestName, style, emojiLanguages, 1, c) : nullptr;
            // A match without colour glyphs is turned down, and the character goes on to the
            // ordinary choice below.
            if (!found || !found->engine().faceData->colour.any())
                return false;
            lastEmoji.setTypeface(found);
            haveEmoji = true;
            return true;
        };
        bool first = true;
        for (int32_t i = int32_t(span.begin); i < int32_t(spanEnd);)
        {
            UChar32 c;
            U8_NEXT(reinterpret_cast<const uint8_t*>(utf8), i, int32_t(spanEnd), c);
            if (c < 0)
                c = 0xFFFD;
            UChar32 next = -1;
            if (i < int32_t(spanEnd))
            {
                // Looks one character ahead on a copy, leaving i where the loop needs it. Nothing
                // beyond the span is read, so a selector at the start of the next span has no
                // effect here.
                int32_t after = i;
                U8_NEXT(reinterpret_cast<const uint8_t*>(utf8), after, int32_t(spanEnd), next);
            }
            // A default-ignorable one (a joiner, a variation selector) stays even where the face lacks it:
            // the shaper then hides it, and the sequence stays whole.
            if (!first && joinsPrevious(c)
                && (hasGlyph(current, c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)))
            {
            }
            // Any other default-ignorable one draws nothing in any face: it asks for none of its own.
            else if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            {
                if (first)
                    current = span.font;
            }
            else if (wantsEmojiPresentation(c, next) && emojiFace(c))
                current = lastEmoji;
            else if (requested && requested->unicharToGlyph(c) != 0)
                current = span.font;
            // A mark the face lacks goes on to a face that has it, as any other character would.
            else if (staysWithRun(c) && !first && !isMark(c))
            {
            }
            else if (lastFallback.getTypeface() && lastFallback.getTypeface()->unicharToGlyph(c) != 0)
                current = lastFallback;
            else if (sk_sp<SkTypeface> found = fallback ? fallback->matchFamilyStyleCharacter(
                                                   requestName, style, languages, language.empty() ? 0 : 1, c)
                                                        : nullptr)
            {
                // Starting from the span's font keeps its size and other settings; just the face
                // is replaced.
                lastFallback = span.font;
                lastFallback.setTypeface(found);
                current = lastFallback;
            }
            // Nothing has it: a mark stays with its base, anything else takes the span's face.
            else if (!isMark(c) || first)
                current = span.font;
            // A letter whose marks its face lacks goes, marks and all, to a face that has them all, which places
            // the marks on it; where none has them all, each mark the face lacks is drawn from one that has it.
            if (!isMark(c) && !joinsPrevious(c))
            {
                // For an e with U+0301 in a face that has the letter but not the accent, this sees
                // the accent before the letter's run is settled. Once the letter has moved to
                // another face, the accent follows through the first test of the chain above.
                const std::vector<UChar32> marks = marksAfter(utf8, i, int32_t(spanEnd));
                const auto drawsAll = [&](const SkFont& f) {
                    // A font without a typeface, as a failed search can leave, must not pass:
                    // hasGlyph() would then ask the font itself instead of a face.
                    return f.getTypeface() != nullptr && hasGlyph(f, c)
                           && std::all_of(marks.begin(), marks.end(), [&](UChar32 m) { return hasGlyph(f, m); });
                };
                const auto lacking = std::find_if(marks.begin(), marks.end(), [&](UChar32 m) { return !hasGlyph(current, m); });
                if (lacking != marks.end() && drawsAll(lastFallback))
                    current = lastFallback;
                else if (lacking != marks.end() && fallback)
                {
                    // The search names just the first missing mark, so the face it finds may still
                    // lack the letter or another mark; drawsAll() checks them before the face is
                    // taken.
                    SkFont candidate = span.font;
                    candidate.setTypeface(fallback->matchFamilyStyleCharacter(requestName, style, languages,
                                                                              language.empty() ? 0 : 1, *lacking));
                    if (drawsAll(candidate))
                        current = lastFallback = candidate;
                }
            }
            first = false;
            // Spans always end a run, even when the next has the same font.
            if (!fonts.empty() && fonts.back() == current && ends.back() > span.begin)
                ends.back() = size_t(i);
            else
            {
                // At the first character of a span the last end equals span.begin, which fails the
                // test above: spans 0 to 5 and 5 to 9 in one font give ends {5, 9}.
                ends.push_back(size_t(i));
                fonts.push_back(current);
            }
        }
    }
    if (ends.empty())
    {
        ends.push_back(utf8Bytes);
        fonts.push_back(spans.empty() ? SkFont() : spans.front().font);
    }
    return std::make_unique<FontRuns>(std::move(ends), std::move(fonts));
}

// Returns items in text order that together cover the whole text, or none when the text is empty
// or an iterator has no runs. The iterators must be fresh, because runs already consumed are not
// seen again.
std::vector<ShapedItem> shapeItems(const char* utf8, size_t utf8Bytes, SkShaper::FontRunIterator& font,
                                   SkShaper::BiDiRunIterator& bidi, SkShaper::ScriptRunIterator& script,
                                   SkShaper::LanguageRunIterator& language, const SkShaper::Feature* features,
                                   size_t featuresSize)
{
    std::vector<ShapedItem> items;
    if (utf8 == nullptr || utf8Bytes == 0)
        return items;

    // Every iterator is walked once; each item takes the values of the runs it lies in.
    struct Walk
    {
        std::vector<size_t> ends;
        size_t index = 0;
    };
    std::vector<SkFont> fonts;
    std::vector<uint8_t> levels;
    std::vector<SkFourByteTag> scripts;
    std::vector<std::string> languages;
    Walk fontWalk, bidiWalk, scriptWalk, languageWalk;
    while (!font.atEnd())
    {
        font.consume();
        fontWalk.ends.push_back(font.endOfCurrentRun());
        fonts.push_back(font.currentFont());
    }
    while (!bidi.atEnd())
    {
        bidi.consume();
        bidiWalk.ends.push_back(bidi.endOfCurrentRun());
        levels.push_back(bidi.currentLevel());
    }
    while (!script.atEnd())
    {
        script.consume();
        scriptWalk.ends.push_back(script.endOfCurrentRun());
        scripts.push_back(script.currentScript());
    }
    while (!language.atEnd())
    {
        language.consume();
        languageWalk.ends.push_back(language.endOfCurrentRun());
        languages.emplace_back(language.currentLanguage());
    }
    if (fonts.empty() || levels.empty() || scripts.empty() || languages.empty())
        return items;

    // The set sorts the ends and drops duplicates: font ends {4, 10} and bidi ends {6, 10} cut ten
    // bytes into 0 to 4, 4 to 6 and 6 to 10.
    std::set<size_t> cuts;
    for (const Walk* w : { &fontWalk, &bidiWalk, &scriptWalk, &languageWalk })
        for (size_t e : w->ends)
            if (e > 0 && e < utf8Bytes)
                cuts.insert(e);
    // The end of the text is a cut even if no run reaches it; the last run's values then cover the
    // rest.
    cuts.insert(utf8Bytes);

    std::vector<hb_feature_t> hbFeatures;
    // HarfBuzz takes 32-bit ranges. Capping instead of truncating turns an end of the largest
    // size_t into 0xFFFFFFFF, which it reads as the end of the text.
    for (size_t i = 0; i < featuresSize; ++i)
        hbFeatures.push_back({ features[i].tag, features[i].value, unsigned(std::min<size_t>(features[i].start, 0xFFFFFFFFu)),
                               unsigned(std::min<size_t>(features[i].end, 0xFFFFFFFFu)) });

    const auto valueAt = [](Walk& w, size_t position) {
        // A run that ends at position is already over: with ends {4, 10}, position 4 gives index
        // 1. The index is kept between calls, so positions must not go backwards.
        while (w.index + 1 < w.ends.size() && w.ends[w.index] <= position)
            ++w.index;
        return w.index;
    };

    hb_buffer_t* buffer = hb_buffer_create();
    size_t begin = 0;
    for (size_t end : cuts)
    {
        ShapedItem item;
        item.font = fonts[valueAt(fontWalk, begin)];
        item.level = levels[valueAt(bidiWalk, begin)];
        item.utf8Begin = begin;
        item.utf8End = end;
        const SkFourByteTag scriptTag = scripts[valueAt(scriptWalk, begin)];
        const std::string& lang = languages[valueAt(languageWalk, begin)];

        // An item without a typeface keeps its place in the list, with no glyphs and no advance.
        const sk_sp<SkTypeface> tf = item.font.refTypefaceOrDefault();
        if (tf)
        {
            // Clearing also drops the direction, script and language, so they are set again for
            // the item.
            hb_buffer_clear_contents(buffer);
            // The whole text is context (for joining across runs); clusters are offsets into it.
            hb_buffer_add_utf8(buffer, utf8, int(utf8Bytes), unsigned(begin), int(end - begin));
            hb_buffer_set_direction(buffer, (item.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer, hbScriptOf(scriptTag));
            hb_buffer_set_language(buffer, hb_language_from_string(lang.c_str(), -1));
            // At this level marks and joiners start with clusters of their own instead of sharing
            // their base's, which lets the ignorable test below judge them singly.
            hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
            hb_shape(tf->engine().font, buffer, hbFeatures.data(), unsigned(hbFeatures.size()));

            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            // Converts font units to the text size: at size 16 with 2048 units per em, an advance
            // of 1024 becomes 8.
            const float scale = item.font.getSize() / float(tf->getUnitsPerEm());
            // A cluster ends where the next larger one starts (clusters run backwards in right-to-left items).
            std::vector<uint32_t> starts;
            for (unsigned g = 0; g < count; ++g)
                starts.push_back(info[g].cluster);
            std::sort(starts.begin(), starts.end());
            float pen = 0;
            for (unsigned g = 0; g < count; ++g)
            {
                // In a right-to-left item from 0 to 6 with clusters 4, 2, 0, the glyph of cluster
                // 2 ends at 4, and that of cluster 4, the largest, at the item's end.
                const auto next = std::upper_bound(starts.begin(), starts.end(), info[g].cluster);
                const bool ignorable =
                    onlyIgnorable(utf8, info[g].cluster, next == starts.end() ? end : size_t(*next));
                item.glyphs.push_back(SkGlyphID(info[g].codepoint));
                item.clusters.push_back(info[g].cluster);
                item.ignorable.push_back(ignorable);
                // HarfBuzz's y grows upwards and the positions' y downwards, hence the sign. The
                // offset shifts this glyph alone; the pen moves by advances.
                item.positions.push_back({ pen + float(pos[g].x_offset) * scale, -float(pos[g].y_offset) * scale });
                // A hidden glyph takes no room, whatever width the face gives it.
                const float advance = ignorable ? 0.0f : float(pos[g].x_advance) * scale;
                item.advances.push_back(advance);
                pen += advance;
            }
            item.advance = pen;
        }
        items.push_back(std::move(item));
        begin = end;
    }
    hb_buffer_destroy(buffer);
    return items;
}

// Entry k is the index of the item at place k from the left: levels {0, 1, 1, 0} give {0, 2, 1,
// 3}.
std::vector<int> visualOrder(const std::vector<uint8_t>& levels)
{
    std::vector<int> order(levels.size());
    if (!levels.empty())
        ubidi_reorderVisual(levels.data(), int32_t(levels.size()), order.data());
    return order;
}

// The font manager is not used here: fallback is settled by the font iterator passed to shape().
std::unique_ptr<SkShaper> SkShaper::Make(sk_sp<SkFontMgr>) { return std::unique_ptr<SkShaper>(new SkShaper()); }

// Lays the text out as a single line; the width is ignored, so nothing wraps. The handler hears of
// all the runs, then commitRunInfo(), before the first runBuffer(). With no items it still gets
// the calls that begin and commit the line.
void SkShaper::shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
                     ScriptRunIterator& script, LanguageRunIterator& language, const Feature* features,
                     size_t featuresSize, SkScalar, RunHandler* handler) const
{
    if (handler == nullptr)
        return;
    const std::vector<ShapedItem> items =
        shapeItems(utf8, utf8Bytes, font, bidi, script, language, features, featuresSize);
    std::vector<uint8_t> levels;
    for (const ShapedItem& item : items)
        levels.push_back(item.level);
    const std::vector<int> order = visualOrder(levels);

    // Glyphs of default-ignorable characters are left out of the runs handed over.
    const auto drawnCount = [](const ShapedItem& item) {
        return size_t(std::count(item.ignorable.begin(), item.ignorable.end(), false));
    };
    const auto infoOf = [&](const ShapedItem& item) {
        // The glyph count leaves out hidden glyphs, so it matches what the loop below writes; the
        // arrays from runBuffer() must have room for that many.
        return RunHandler::RunInfo { item.font, item.level, { item.advance, 0 }, drawnCount(item), { item.utf8Begin, item.utf8End - item.utf8Begin } };
    };
    handler->beginLine();
    for (int k : order)
        handler->runInfo(infoOf(items[size_t(k)]));
    handler->commitRunInfo();
    for (int k : order)
    {
        const ShapedItem& item = items[size_t(k)];
        const RunHandler::RunInfo info = infoOf(item);
        const RunHandler::Buffer buffer = handler->runBuffer(info);
        // out falls behind g once a glyph is hidden: of three glyphs with the middle one
        // ignorable, the third goes to slot 1.
        size_t out = 0;
        for (size_t g = 0; g < item.glyphs.size(); ++g)
        {
            if (item.ignorable[g])
                continue;
            if (buffer.glyphs)
                buffer.glyphs[out] = item.glyphs[g];
            if (buffer.positions)
                buffer.positions[out] = { buffer.point.fX + item.positions[g].fX, buffer.point.fY + item.positions[g].fY };
            // Zero, because the glyph offsets are already part of the positions.
            if (buffer.offsets)
                buffer.offsets[out] = {};
            // Clusters stay offsets into the whole text, not into the run.
            if (buffer.clusters)
                buffer.clusters[out] = item.clusters[g];
            ++out;
        }
        handler->commitRunBuffer(info);
    }
    handler->commitLine();
}
