#include "ui/presets/TKQRowText.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t outline = 0xff111111;
constexpr float textSize = 14.0f;
const std::string separator = "\xe2\x80\x89\xe2\x80\x93\xe2\x80\x89"; // thin space, en dash, thin space
const std::string ellipsis = "\xe2\x80\xa6";

uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00ffffffu) | (alpha << 24); }

// The largest code-point boundary of text at or below bytes.
size_t codePointBoundary(const std::string& text, size_t bytes)
{
    bytes = std::min(bytes, text.size());
    while (bytes > 0 && bytes < text.size() && (static_cast<uint8_t>(text[bytes]) & 0xc0) == 0x80)
        --bytes;
    return bytes;
}

// The byte offset of code point index in text.
size_t byteOfCodePoint(const std::string& text, size_t index)
{
    size_t bytes = 0;
    for (; bytes < text.size(); ++bytes)
        if ((static_cast<uint8_t>(text[bytes]) & 0xc0) != 0x80 && index-- == 0)
            break;
    return bytes;
}

// The row's text as one string: the name, the separator and the note, each cut to the first `shown` bytes
// of the whole, then the ellipsis when anything was cut.
struct Pieces
{
    std::string name, note;
    bool hasNote = false;

    std::string joined() const { return name + (hasNote ? separator + note : std::string()); }

    std::shared_ptr<TKQParagraph> paragraph(size_t shown, uint32_t text, float width) const
    {
        const size_t nameShown = codePointBoundary(name, shown);
        size_t noteShown = 0;
        if (hasNote && shown > name.size() + separator.size())
            noteShown = codePointBoundary(note, shown - name.size() - separator.size());
        const bool cut = nameShown < name.size() || (hasNote && noteShown < note.size());

        const TKQTextStyle nameStyle(TKQFontKind::textRegular, text, TKQTextAlign::left, outline, 0, textSize);
        const TKQTextStyle separatorStyle(TKQFontKind::textItalic, withAlpha(text, 0x40), TKQTextAlign::left, outline, 0, textSize);
        const TKQTextStyle noteStyle(TKQFontKind::textItalic, withAlpha(text, 0x80), TKQTextAlign::left, outline, 0, textSize);
        auto result = std::make_shared<TKQParagraph>();
        result->reset(false);
        result->addText(name.substr(0, nameShown), nameStyle);
        const bool noteStarted = hasNote && nameShown == name.size();
        if (noteStarted)
        {
            result->addText(separator, separatorStyle);
            result->addText(note.substr(0, noteShown), noteStyle);
        }
        if (cut)
            result->addText(ellipsis, noteStarted ? noteStyle : nameStyle);
        result->layout(width);
        return result;
    }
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
    const Pieces pieces { name, note, !note.empty() };
    const std::string whole = pieces.joined();
    auto laidOut = pieces.paragraph(maxTextBytes, text, width);
    if (lineCount(*laidOut) <= maxLines && whole.size() <= maxTextBytes)
        return laidOut;

    // Text left out: the last line shown keeps what leaves room for the ellipsis at its end.
    const auto* lines = laidOut->laidOut();
    size_t keep = whole.size();
    if (lines != nullptr && lines->lineNumber() > maxLines)
    {
        // The first glyph two em from the right end of the last line shown (its middle is below maxLines − 1
        // full lines: the row's lines are of one height).
        const float lineHeight = lines->getHeight() / static_cast<float>(lines->lineNumber());
        const float y = lineHeight * (static_cast<float>(maxLines) - 0.5f);
        const auto position = lines->getGlyphPositionAtCoordinate(width - 2 * textSize, y);
        keep = byteOfCodePoint(laidOut->text(), static_cast<size_t>(std::max(position.position, 0)));
    }
    keep = std::min(keep, maxTextBytes);
    // A shaper's choice at the cut may still push the ellipsis to a line of its own: cut further.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        auto cut = pieces.paragraph(keep, text, width);
        if (lineCount(*cut) <= maxLines || keep == 0)
            return cut;
        keep = codePointBoundary(whole, keep > 4 ? keep - 4 : 0);
    }
    return pieces.paragraph(0, text, width);
}
} // namespace TKQRowText
