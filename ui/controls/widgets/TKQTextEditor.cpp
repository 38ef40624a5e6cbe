#include "ui/controls/widgets/TKQTextEditor.h"

#include "ui/controls/widgets/TKQClipboard.h"
#include "ui/text/TKQGraphemes.h"
#include "ui/text/TKQTextCharacters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float layoutSize = 14.5f;
constexpr float layoutWidth = 10000.0f; // wide enough that a window of the text never wraps
constexpr float margin = 7.0f;
constexpr float textTop = 3.0f;
// How far the focused border reaches into the field from its bounds' inset (the rounded rectangle 1 inside,
// stroked 2 wide), and the gap the ink of marks above and below the line keeps from it.
constexpr float focusedBorder = 2.0f;
constexpr float inkGap = 1.0f;
// An offset that puts the text's window start far past either edge of any field.
constexpr float beyondField = 1.0e9f;
// Code points past a window's cut end beyond which letters are shaped as in the whole text.
constexpr int joiningContext = 8;
// Characters one glyph may draw (a ligature) that the caret passes in one step; past that it stops inside.
constexpr int ligatureLength = 8;

std::vector<skia::textlayout::TextBox> boxesOf(const TKQParagraph& paragraph, int start, int end)
{
    return paragraph.laidOut()->getRectsForRange(unsigned(start), unsigned(end), skia::textlayout::RectHeightStyle::kTight,
                                                 skia::textlayout::RectWidthStyle::kTight);
}

bool hasLaidOutText(const std::shared_ptr<TKQParagraph>& paragraph)
{
    return paragraph && paragraph->laidOut() != nullptr;
}

// The box of the code point before the window position, or of the first at the window's start: the
// caret there stands at its side.
std::vector<skia::textlayout::TextBox> caretNeighbour(const TKQParagraph& paragraph, int position)
{
    return position > 0 ? boxesOf(paragraph, position - 1, position) : boxesOf(paragraph, 0, 1);
}

bool isRightToLeft(const std::vector<skia::textlayout::TextBox>& boxes)
{
    return !boxes.empty() && boxes.front().direction == skia::textlayout::TextDirection::kRtl;
}

// Where the caret at the window position stands: past the code point before it in that code point's
// writing direction (its right edge left to right, its left edge right to left); at the window's start,
// before the first code point. 0 without laid-out text.
float boundaryX(const TKQParagraph& paragraph, int position)
{
    const auto boxes = caretNeighbour(paragraph, position);
    if (boxes.empty())
        return 0.0f;
    return (position > 0) == isRightToLeft(boxes) ? boxes.front().rect.fLeft : boxes.front().rect.fRight;
}
} // namespace

TKQTextEditor::TKQTextEditor()
{
    setMouseCursor(juce::MouseCursor::IBeamCursor);
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);
    painter = std::make_shared<Painter>();
    painter->scaffold = scaffold.get(); // its palette colours and focus state
    painter->data.publish();
    setPainter(painter);
    needsRepaint = true;
}

TKQTextEditor::~TKQTextEditor() = default;

void TKQTextEditor::restartBlink()
{
    caretBlink.restart();
    caretBlinkShown = true;
}

void TKQTextEditor::markDirty() { scaffold->markPaintDirty(); }

void TKQTextEditor::moveCaretTo(int position, bool extendSelection)
{
    caretPosition = std::clamp(position, 0, getTotalNumChars());
    restartBlink();
    if (!extendSelection)
    {
        selectionAnchor = 0;
        updateTextLayout();
        markDirty();
        selection = { caretPosition, caretPosition };
    }
    else
    {
        updateTextLayout();
        markDirty();
        if (selectionAnchor == 0)
            selectionAnchor = std::abs(caretPosition - selection.first) < std::abs(caretPosition - selection.second) ? 1 : 2;
        if (selectionAnchor == 1)
        {
            const int fixedEnd = selection.second;
            if (caretPosition >= fixedEnd)
                selectionAnchor = 2;
            selection = { std::min(caretPosition, fixedEnd), std::max(caretPosition, fixedEnd) };
        }
        else
        {
            const int fixedStart = selection.first;
            if (caretPosition < fixedStart)
                selectionAnchor = 1;
            selection = { std::min(caretPosition, fixedStart), std::max(caretPosition, fixedStart) };
        }
    }
    updateCaretAndSelection();
    markDirty();
}

void TKQTextEditor::insertTextAtCaret(const juce::String& textToInsert)
{
    // One copy of the text per edit, however long it is.
    const int length = getTotalNumChars();
    const int first = std::clamp(selection.first, 0, length);
    const int last = std::clamp(selection.second, first, length);
    editedFrom = std::min(editedFrom, first);
    text = text.replaceSection(first, last - first, textToInsert);
    selectionAnchor = 0;
    caretPosition = first + textToInsert.length();
    restartBlink();
    updateTextLayout();
    selection = { caretPosition, caretPosition };
    updateCaretAndSelection();
    textChanged.emit();
    updateTextLayout();
}

void TKQTextEditor::deleteSelection()
{
    if (readOnly)
        return;
    caretPosition = std::clamp(selection.second, 0, getTotalNumChars());
    restartBlink();
    updateTextLayout();
    insertTextAtCaret({});
}

void TKQTextEditor::deleteBackward()
{
    if (selection.first == selection.second && selection.first > 0)
        selection = { TKQGraphemes::backspaceStart(text, selection.first), selection.first };
    deleteSelection();
}

void TKQTextEditor::deleteForward()
{
    if (selection.first == selection.second && selection.first < getTotalNumChars())
        selection = { selection.first, TKQGraphemes::next(text, selection.first) };
    deleteSelection();
}

void TKQTextEditor::copyToClipboard()
{
    if (masked)
        return;
    const juce::String selected = text.substring(selection.first, selection.second);
    if (selected.isNotEmpty())
        TKQClipboard::copyText(selected);
}

void TKQTextEditor::cutToClipboard()
{
    copyToClipboard();
    deleteSelection();
}

void TKQTextEditor::pasteFromClipboard()
{
    if (readOnly)
        return;
    const juce::String pasted = TKQTextCharacters::pastedOnOneLine(TKQClipboard::readText().trim());
    if (pasted.isNotEmpty())
        insertTextAtCaret(pasted);
}

void TKQTextEditor::selectAll()
{
    moveCaretTo(getTotalNumChars(), false);
    moveCaretTo(0, true);
}

float TKQTextEditor::caretX(int position) const
{
    if (!hasLaidOutText(layout))
        return 0.0f;
    return boundaryX(*layout, std::clamp(position - window.start, 0, window.size()));
}

std::vector<SkRect> TKQTextEditor::laidOutBoxes(int start, int end) const
{
    const int from = std::clamp(start - window.start, 0, window.size());
    const int to = std::clamp(end - window.start, 0, window.size());
    std::vector<SkRect> rects;
    if (from >= to || !hasLaidOutText(layout))
        return rects;
    for (const skia::textlayout::TextBox& box : boxesOf(*layout, from, to))
        rects.push_back(box.rect);
    return rects;
}

int TKQTextEditor::caretStopBeside(int position, bool forward) const
{
    const auto step = [this, forward](int from) { return forward ? TKQGraphemes::next(text, from) : TKQGraphemes::previous(text, from); };
    int target = step(position);
    // A ligature (lam-alef) draws several characters as one glyph: the caret has no place of its own inside it.
    for (int i = 1; i < ligatureLength && sharesGlyphWithTheNext(target); ++i)
        target = step(target);
    return target;
}

bool TKQTextEditor::sharesGlyphWithTheNext(int position) const
{
    const int p = position - window.start;
    if (p <= 0 || p >= window.size() || !hasLaidOutText(layout))
        return false;
    const auto before = boxesOf(*layout, p - 1, p), after = boxesOf(*layout, p, p + 1);
    return !before.empty() && !after.empty() && before.front().rect == after.front().rect;
}

float TKQTextEditor::laidOutRight() const
{
    float right = 0.0f;
    if (hasLaidOutText(layout))
        for (const skia::textlayout::TextBox& box : boxesOf(*layout, 0, window.size()))
            right = std::max(right, box.rect.fRight);
    return right;
}

float TKQTextEditor::typedGlyphsRight(int caret, int total, bool edited) const
{
    const float cx = caretX(caret);
    if (!hasLaidOutText(layout))
        return cx;
    if (caret == total && window.end == total)
        return std::max(cx, laidOutRight());
    if (!edited)
        return cx;
    // Right-to-left letters typed before the caret lie to its right, the earlier ones further right.
    float right = cx;
    for (int p = caret - window.start; p > 0; --p)
    {
        const auto boxes = boxesOf(*layout, p - 1, p);
        if (!isRightToLeft(boxes))
            return right;
        right = std::max(right, boxes.front().rect.fRight);
        if (right - cx > float(getWidth()))
            return right;
    }
    // The stretch may go on before the laid-out window: as wide as the field at least.
    return window.start > 0 ? cx + float(getWidth()) : right;
}

std::pair<int, int> TKQTextEditor::wordAt(int position) const
{
    const auto word = layout->laidOut()->getWordBoundary(unsigned(std::clamp(position - window.start, 0, window.size())));
    return { window.start + int(word.start), window.start + int(word.end) };
}

float TKQTextEditor::carriedOffset(float x, const std::shared_ptr<TKQParagraph>& previous, TKQTextWindow before, int caret) const
{
    // Through a position both windows hold, with no edit before it, the text stays where it was. The position
    // stands a little inside both: a letter at a window's cut end may join its neighbours differently.
    const int shared = std::max(before.start, window.start);
    const int sharedEnd = std::min({ before.end, window.end, editedFrom });
    if (hasLaidOutText(previous) && shared <= sharedEnd)
    {
        const int through = std::min(shared + joiningContext, sharedEnd);
        return x + boundaryX(*previous, through - before.start) - boundaryX(*layout, through - window.start);
    }
    // A jump: the old view is far behind or ahead of the caret, which the scroll puts at that edge: ahead
    // is to the right in left-to-right text, to the left in right-to-left text.
    const bool ahead = caret >= (before.start + before.end) / 2;
    const bool rightToLeft = hasLaidOutText(layout) && isRightToLeft(caretNeighbour(*layout, caret - window.start));
    return ahead != rightToLeft ? beyondField : -beyondField;
}

void TKQTextEditor::updateTextLayout()
{
    const bool showsPlaceholder = !hasKeyboardFocus(false) && placeholder.isNotEmpty() && text.isEmpty();
    const juce::String& source = showsPlaceholder ? placeholder : text;
    const int total = source.length();
    const int caret = std::clamp(caretPosition, 0, total);
    const TKQTextWindow before = window;
    const bool edited = editedFrom != INT_MAX;
    window = editedFrom >= before.start && before.keeps(caret, total) ? before.endedFor(total)
                                                                        : TKQTextWindow::around(caret, total);
    const juce::String display = masked && !showsPlaceholder
                                     ? juce::String::repeatedString(juce::String::charToString(0x2022), window.size())
                                     : TKQTextCharacters::shownOnOneLine(source.substring(window.start, window.end),
                                                                     window.start > 0 && source[window.start - 1] == '\r');
    const uint32_t colour = showsPlaceholder ? placeholderColour : scaffold->findColour(juce::TextEditor::textColourId);

    // The whole text's first strong character sets the direction of every window of it, as in its row.
    const bool rightToLeft = !(masked && !showsPlaceholder) && TKQTextCharacters::startsRightToLeft(source);
    const std::shared_ptr<TKQParagraph> previous = std::exchange(layout, makeParagraph(display, colour, rightToLeft));

    if (display.isEmpty())
        textOffset = { margin, textTop };
    else
    {
        // x places the window's start; past the window's end more text follows, as wide as any field.
        const bool sameOrigin = window.start == before.start && editedFrom >= before.start;
        float x = sameOrigin ? textOffset.fX : carriedOffset(textOffset.fX, previous, before, caret);
        const float cx = caretX(caretPosition);
        const float w = window.end == total ? layout->laidOut()->getMaxIntrinsicWidth() : beyondField;
        const float limit = float(getWidth() - 2 * borderInset) - margin;
        // What was typed beside the caret shows too, where it fits with the caret.
        const float typedRight = typedGlyphsRight(caret, total, edited);
        if (typedRight - cx <= limit - margin)
            x = std::min(x, limit - typedRight);
        if (x + cx > limit)
            x = limit - cx;
        else if (x + cx < margin)
            x = margin - cx;
        else if (x + w < limit)
            x = window.start > 0 || w > limit - margin ? limit - w : margin;
        textOffset = { x, textTop };
    }
    editedFrom = INT_MAX;
    publishShownText();
    updateCaretAndSelection();
}

std::shared_ptr<TKQParagraph> TKQTextEditor::makeParagraph(const juce::String& display, uint32_t colour,
                                                           bool rightToLeft) const
{
    TKQTextStyle style = textStyle;
    style.size = layoutSize;
    style.colour = colour;
    // The field's face alone places the line: a fallback face's taller ascent (Thai, Tamil) would push the
    // text down past the field's bottom border and away from the caret. Other faces are drawn as large as
    // their marks above and below (Thai, Khmer, Myanmar) fit inside the focused border.
    const float inkTop = float(borderInset) + focusedBorder + inkGap;
    const float inkBottom = float(getHeight() - borderInset) - focusedBorder - inkGap;
    auto paragraph = std::make_shared<TKQParagraph>();
    paragraph->reset(false, style, inkTop - textTop, inkBottom - textTop);
    paragraph->setRightToLeft(rightToLeft);
    paragraph->addText(display.toStdString(), style);
    paragraph->layout(layoutWidth);
    return paragraph;
}

void TKQTextEditor::publishShownText()
{
    // Only the glyphs inside the field are drawn, in whatever order the text's directions put them.
    const float inset = float(borderInset);
    painter->text.store(hasLaidOutText(layout) ? layout->partBetween(inset - textOffset.fX, float(getWidth()) - inset - textOffset.fX)
                                               : layout);
}

void TKQTextEditor::updateCaretAndSelection()
{
    Painter::Data& out = painter->data.data;
    const float inset = float(borderInset), w = float(getWidth()), h = float(getHeight());
    const float x = textOffset.fX, y = textOffset.fY;
    out.caretVisible = !readOnly && selection.first == selection.second;
    out.caretBlinkShown = caretBlinkShown;
    out.textOffset = textOffset;
    out.fieldBounds = SkRect::MakeLTRB(inset, inset, w - inset, h - inset);
    const float cx = caretX(caretPosition);
    out.caretRect = SkRect::MakeLTRB(cx + x, inset + y, cx + x + 2.0f, h - inset - 6.0f + y);
    out.selectionPath = SkPath();
    out.underlinePath = SkPath();
    for (const SkRect& box : laidOutBoxes(selection.first, selection.second))
        out.selectionPath.addRect(box.makeOffset(x, y));
    for (const juce::Range<int>& range : underlines)
        for (const SkRect& box : laidOutBoxes(range.getStart(), range.getEnd()))
            out.underlinePath.addRect(SkRect::MakeLTRB(box.fLeft + x, box.fBottom - 2.0f + y, box.fRight + x, box.fBottom + y));
    painter->data.publish();
    markDirty();
}

bool TKQTextEditor::isTextInputActive() const
{
    if (readOnly)
        return false;
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return true;
}

juce::Range<int> TKQTextEditor::getHighlightedRegion() const { return { selection.first, selection.second }; }

void TKQTextEditor::setHighlightedRegion(const juce::Range<int>& range)
{
    moveCaretTo(range.getStart(), false);
    moveCaretTo(range.getEnd(), true);
}

void TKQTextEditor::setTemporaryUnderlining(const juce::Array<juce::Range<int>>& ranges)
{
    underlines.assign(ranges.begin(), ranges.end());
    updateCaretAndSelection();
}

juce::String TKQTextEditor::getTextInRange(const juce::Range<int>& range) const
{
    return text.substring(range.getStart(), range.getEnd());
}

juce::Rectangle<int> TKQTextEditor::getCaretRectangleForCharIndex(int) const
{
    const float x = caretX(caretPosition) + textOffset.fX;
    const float y = float(borderInset) + textOffset.fY;
    const float h = float(getHeight() - 2 * borderInset - 6);
    return juce::Rectangle<float>(x, y, 2.0f, h).toNearestInt();
}

int TKQTextEditor::hitPosition(juce::Point<float> point) const
{
    if (!hasLaidOutText(layout))
        return 0;
    const float x = point.x - textOffset.fX - float(borderInset);
    // The empty part of the field past the text stands for its end, wherever its directions put the last glyph.
    const int length = getTotalNumChars();
    if (window.end >= length && x > laidOutRight())
        return length;
    const int hit = window.start + layout->laidOut()->getGlyphPositionAtCoordinate(x, point.y - textOffset.fY - float(borderInset)).position;
    return TKQGraphemes::edgeAtOrBefore(text, hit);
}

int TKQTextEditor::getCharIndexForPoint(juce::Point<int> point) const { return hitPosition(point.toFloat()); }

juce::RectangleList<int> TKQTextEditor::getTextBounds(juce::Range<int> range) const
{
    juce::RectangleList<int> list;
    for (const SkRect& box : laidOutBoxes(range.getStart(), range.getEnd()))
        list.add(juce::Rectangle<float>::leftTopRightBottom(box.fLeft + textOffset.fX, box.fTop + textOffset.fY,
                                                            box.fRight + textOffset.fX, box.fBottom + textOffset.fY)
                     .toNearestInt());
    return list;
}

void TKQTextEditor::focusGained(FocusChangeType)
{
    if (selectAllOnFocus)
    {
        moveCaretTo(0, false);
        moveCaretTo(getTotalNumChars(), true);
    }
    restartBlink();
    updateTextLayout();
    needsRepaint = true;
}

// Caret and selection stay: the keyboard coming back (from another window, a menu, a dialog) finds them
// where the user left them.
void TKQTextEditor::focusLost(FocusChangeType)
{
    underlines.clear();
    selectionAnchor = 0;
    restartBlink();
    updateTextLayout();
    needsRepaint = true;
}

void TKQTextEditor::resized() { updateTextLayout(); }

bool TKQTextEditor::updateAnimations(bool force)
{
    const bool blinkShown = caretBlink.shown();
    const bool blinked = blinkShown != caretBlinkShown && hasKeyboardFocus(false);
    const bool repaint = force || needsRepaint.exchange(false) || blinked;
    if (repaint)
    {
        caretBlinkShown = blinkShown;
        updateCaretAndSelection();
    }
    return repaint;
}
