#include "ui/controls/widgets/TKQTextEditor.h"

#include "ui/controls/widgets/TKQClipboard.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float layoutSize = 14.5f;
constexpr float layoutWidth = 10000.0f; // wide enough that the text never wraps
constexpr float margin = 7.0f;
constexpr float textTop = 3.0f;

skia::textlayout::TextBox firstBox(const TKQParagraph& paragraph, int start, int end)
{
    const auto boxes = paragraph.laidOut()->getRectsForRange(unsigned(start), unsigned(end),
                                                             skia::textlayout::RectHeightStyle::kTight,
                                                             skia::textlayout::RectWidthStyle::kTight);
    return boxes.empty() ? skia::textlayout::TextBox { SkRect::MakeEmpty(), skia::textlayout::TextDirection::kLtr }
                         : boxes.front();
}

bool hasLaidOutText(const std::shared_ptr<TKQParagraph>& paragraph)
{
    return paragraph && paragraph->laidOut() != nullptr;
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

void TKQTextEditor::restartBlink() { painter->blinkReset = true; }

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
    text = text.substring(0, selection.first) + textToInsert + text.substring(selection.second);
    selectionAnchor = 0;
    caretPosition = std::min(selection.first + textToInsert.length(), getTotalNumChars());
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
        selection = { selection.first - 1, selection.first };
    deleteSelection();
}

void TKQTextEditor::deleteForward()
{
    if (selection.first == selection.second && selection.first < getTotalNumChars())
        selection = { selection.first, selection.first + 1 };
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
    const juce::String pasted = TKQClipboard::readText().trim();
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
    if (position <= 0 || !hasLaidOutText(layout))
        return 0.0f;
    return firstBox(*layout, position - 1, position).rect.fRight;
}

void TKQTextEditor::updateTextLayout()
{
    juce::String display = masked ? juce::String::repeatedString(juce::String::charToString(0x2022), text.length()) : text;
    uint32_t colour = scaffold->findColour(juce::TextEditor::textColourId);
    if (!hasKeyboardFocus(false) && placeholder.isNotEmpty() && text.isEmpty())
    {
        display = placeholder;
        colour = placeholderColour;
    }

    auto paragraph = std::make_shared<TKQParagraph>();
    paragraph->reset(false);
    TKQTextStyle style = textStyle;
    style.size = layoutSize;
    style.colour = colour;
    paragraph->addText(display.toStdString(), style);
    paragraph->layout(layoutWidth);
    layout = paragraph;
    painter->text.store(paragraph);

    if (display.isEmpty())
        textOffset = { margin, textTop };
    else
    {
        float x = textOffset.fX;
        const float cx = caretX(caretPosition);
        const float w = layout->laidOut()->getMaxIntrinsicWidth();
        const float limit = float(getWidth() - 2 * borderInset) - margin;
        if (x + cx > limit)
            x = limit - cx;
        else if (x + cx < margin)
            x = margin - cx;
        else if (x + w < limit)
            x = w > limit - margin ? limit - w : margin;
        textOffset = { x, textTop };
    }
    updateCaretAndSelection();
}

void TKQTextEditor::updateCaretAndSelection()
{
    Painter::Data& out = painter->data.data;
    const float inset = float(borderInset), w = float(getWidth()), h = float(getHeight());
    const float x = textOffset.fX, y = textOffset.fY;
    out.caretVisible = !readOnly && selection.first == selection.second;
    out.textOffset = textOffset;
    out.fieldBounds = SkRect::MakeLTRB(inset, inset, w - inset, h - inset);
    const float cx = caretX(caretPosition);
    out.caretRect = SkRect::MakeLTRB(cx + x, inset + y, cx + x + 2.0f, h - inset - 6.0f + y);
    out.selectionRect = SkRect::MakeEmpty();
    out.underlinePath = SkPath();
    if (hasLaidOutText(layout))
    {
        if (selection.first != selection.second)
            out.selectionRect = firstBox(*layout, selection.first, selection.second).rect.makeOffset(x, y);
        for (const juce::Range<int>& range : underlines)
        {
            const SkRect box = firstBox(*layout, range.getStart(), range.getEnd()).rect;
            if (!box.isEmpty())
                out.underlinePath.addRect(SkRect::MakeLTRB(box.fLeft + x, box.fBottom - 2.0f + y, box.fRight + x, box.fBottom + y));
        }
    }
    painter->data.publish();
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
    return layout->laidOut()
        ->getGlyphPositionAtCoordinate(point.x - textOffset.fX - float(borderInset), point.y - textOffset.fY - float(borderInset))
        .position;
}

int TKQTextEditor::getCharIndexForPoint(juce::Point<int> point) const { return hitPosition(point.toFloat()); }

juce::RectangleList<int> TKQTextEditor::getTextBounds(juce::Range<int> range) const
{
    juce::RectangleList<int> list;
    SkRect box = SkRect::MakeEmpty();
    if (hasLaidOutText(layout))
        box = firstBox(*layout, range.getStart(), range.getEnd()).rect;
    if (box.isEmpty())
        list.add(juce::Rectangle<int>());
    else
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

void TKQTextEditor::focusLost(FocusChangeType)
{
    underlines.clear();
    selectionAnchor = 0;
    caretPosition = 0;
    selection = { 0, 0 };
    restartBlink();
    updateTextLayout();
    needsRepaint = true;
}

void TKQTextEditor::resized() { updateTextLayout(); }

bool TKQTextEditor::updateAnimations(bool force)
{
    const bool repaint = force || needsRepaint.exchange(false) || hasKeyboardFocus(false);
    if (repaint)
    {
        updateCaretAndSelection();
        markDirty();
    }
    return repaint;
}
