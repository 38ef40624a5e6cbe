#include "ui/presets/TKQRowText.h"

#include "ui/text/TKQGraphemes.h"
#include "ui/text/TKQTextCharacters.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t outline = 0xff111111;
constexpr float textSize = 14.0f;
const std::string separator = "\xe2\x80\x89\xe2\x80\x93\xe2\x80\x89"; // thin space, en dash, thin space
const std::string ellipsis = "\xe2\x80\xa6";

uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00ffffffu) | (alpha << 24); }

// The byte offset of code point index in text.
size_t byteOfCodePoint(const std::string& text, size_t index)
{
    size_t bytes = 0;
    for (; bytes < text.size(); ++bytes)
        if ((static_cast<uint8_t>(text[bytes]) & 0xc0) != 0x80 && index-- == 0)
            break;
    return bytes;
}

// The row's text as one string: the name and the note, each isolated (TKQTextCharacters::isolated), with the
// separator between them. What a row shows is the start of it, each piece cut at a whole character to the first
// `shown` bytes of the whole and closed again, then the ellipsis when anything was cut.
struct Pieces
{
    Pieces(const std::string& rawName, const std::string& rawNote)
        : name(TKQTextCharacters::isolated(rawName)), note(TKQTextCharacters::isolated(rawNote)), hasNote(!rawNote.empty()),
          // The marks isolating the pieces take none of the bytes a row shapes.
          limit(TKQRowText::maxTextBytes + name.size() - rawName.size() + note.size() - rawNote.size())
    {
    }

    std::string joined() const { return name + (hasNote ? separator + note : std::string()); }

    std::shared_ptr<TKQParagraph> paragraph(size_t shown, uint32_t text, float width) const
    {
        const std::string nameShown = name.substr(0, TKQGraphemes::cutAtOrBefore(name, shown));
        std::string noteShown;
        if (hasNote && shown > name.size() + separator.size())
            noteShown = note.substr(0, TKQGraphemes::cutAtOrBefore(note, shown - name.size() - separator.size()));
        const bool cut = nameShown.size() < name.size() || (hasNote && noteShown.size() < note.size());

        const TKQTextStyle nameStyle(TKQFontKind::textRegular, text, TKQTextAlign::left, outline, 0, textSize);
        const TKQTextStyle separatorStyle(TKQFontKind::textItalic, withAlpha(text, 0x40), TKQTextAlign::left, outline, 0, textSize);
        const TKQTextStyle noteStyle(TKQFontKind::textItalic, withAlpha(text, 0x80), TKQTextAlign::left, outline, 0, textSize);
        auto result = std::make_shared<TKQParagraph>();
        result->reset(false);
        result->addText(TKQTextCharacters::withDirectionsClosed(nameShown), nameStyle);
        const bool noteStarted = hasNote && nameShown.size() == name.size();
        if (noteStarted)
        {
            result->addText(separator, separatorStyle);
            result->addText(TKQTextCharacters::withDirectionsClosed(noteShown), noteStyle);
        }
        if (cut)
            result->addText(ellipsis, noteStarted ? noteStyle : nameStyle);
        result->layout(width);
        return result;
    }

    std::string name, note;
    bool hasNote;
    size_t limit;
};

size_t lineCount(const TKQParagraph& paragraph)
{
    return paragraph.laidOut() != nullptr ? paragraph.laidOut()->lineNumber() : 0;
}
} // namespace

namespace TKQRowText
{
std::string shapedPart(const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    return std::string(utf8, strnlen(utf8, maxTextBytes + 1));
}

std::shared_ptr<TKQParagraph> layout(const std::string& name, const std::string& note, uint32_t text, float width)
{
    const Pieces pieces(name, note);
    const std::string whole = pieces.joined();
    auto laidOut = pieces.paragraph(pieces.limit, text, width);
    if (lineCount(*laidOut) <= maxLines && whole.size() <= pieces.limit)
        return laidOut;

    // Text left out: the last line shown keeps what leaves room for the ellipsis at its end.
    const auto* lines = laidOut->laidOut();
    size_t keep = whole.size();
    if (lines != nullptr && lines->lineNumber() > maxLines)
    {
        // The first glyph two em from the right end of the last line shown (its middle is below maxLines − 1
        // full lines: the row's lines are of one height). The paragraph's text is the whole's up to there, code
        // point for code point.
        const float lineHeight = lines->getHeight() / static_cast<float>(lines->lineNumber());
        const float y = lineHeight * (static_cast<float>(maxLines) - 0.5f);
        const auto position = lines->getGlyphPositionAtCoordinate(width - 2 * textSize, y);
        keep = byteOfCodePoint(whole, static_cast<size_t>(std::max(position.position, 0)));
    }
    keep = std::min(keep, pieces.limit);
    // A shaper's choice at the cut may still push the ellipsis to a line of its own: cut further.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        auto cut = pieces.paragraph(keep, text, width);
        if (lineCount(*cut) <= maxLines || keep == 0)
            return cut;
        keep = TKQGraphemes::cutAtOrBefore(whole, keep > 4 ? keep - 4 : 0);
    }
    return pieces.paragraph(0, text, width);
}
} // namespace TKQRowText
