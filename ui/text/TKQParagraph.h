#pragma once

#include "ui/sk/SkTypes.h"
#include "ui/sk/textlayout/Paragraph.h"
#include "ui/sk/textlayout/ParagraphBuilder.h"
#include "ui/text/TKQTextStyle.h"
#include "vector/QVNChecked.h"

#include <memory>
#include <string>

class SkCanvas;

// Wrapping multi-run text on the shared font collection. Built and laid out by its owner (a
// component, on the message thread); once handed to a painter it is only drawn, never changed.
class TKQParagraph
{
public:
    TKQParagraph() = default;
    // A copy holding the same text, for extending a paragraph that may already be drawn elsewhere.
    TKQParagraph(const TKQParagraph& other);

    // Starts over: no text, centred, with or without the one-line ellipsis "…".
    void reset(bool withEllipsis);
    // Starts over as reset(withEllipsis), every line then as tall as lineStyle's font kind at its size and on
    // that face's baseline, whatever faces draw the text: in a box of fixed height the text keeps its place
    // when a fallback face with a taller ascent (Thai, Tamil) draws part of it. The faces but lineStyle's are
    // drawn as large as their ink fits between inkTop and inkBottom (from the line's top down), moved off the
    // baseline as little as needed, so that no mark above or below their letters reaches past the box.
    void reset(bool withEllipsis, const TKQTextStyle& lineStyle, float inkTop, float inkBottom);
    // Lines read right to left where their own characters leave the order open (the base direction), else left to
    // right; alignment stays as the text style says. Starts over as reset does, keeping the line height.
    void setRightToLeft(bool rightToLeft);
    // Appends text in the style's family (kinds 14 and above: kind 0's), colour and size, with
    // tabular digits, its control characters as TKQTextCharacters::drawn shows them (code point for code point, so
    // positions in the text stay). Invalidates the layout.
    void addText(const std::string& utf8, const TKQTextStyle& style);
    // Shapes and breaks the text for width; nothing happens when neither text nor width changed.
    void layout(float width);
    // Draws aligned in the box: across by horizontal; v 0 top, 2 bottom, else centre.
    // Throws std::runtime_error when the text was never laid out.
    void draw(SkCanvas* canvas, TKQTextAlign horizontal, int32_t vertical, SkPoint topLeft, SkPoint bottomRight) const;

    // What of this laid-out paragraph shows between x = left and x = right (from where it is drawn): a
    // paragraph drawing only the glyphs there, each where this one draws it, whose text runs from the
    // first to the last code point they stand for. Nothing is shaped again. Without a layout: a copy.
    std::shared_ptr<TKQParagraph> partBetween(float left, float right) const;

    const skia::textlayout::Paragraph* laidOut() const { return paragraph.get(); }
    // The text as drawn (TKQTextCharacters::drawn).
    const std::string& text() const;
    bool isEmpty() const { return empty; }

    std::unique_ptr<skia::textlayout::Paragraph> paragraph;
    std::unique_ptr<skia::textlayout::ParagraphBuilder> paragraphBuilder;
    QVNChecked<float> width;
    TKQTextAlign alignment = TKQTextAlign::centre;
    bool empty = true;
    SkPoint drawOffset { 0, 0 };

private:
    void startOver(const skia::textlayout::ParagraphStyle& style);
    skia::textlayout::ParagraphStyle paragraphStyle;
};
