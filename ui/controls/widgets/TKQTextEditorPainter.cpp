/*
 * Draws the field from the data the editor last handed over: background, shadow and outline first,
 * then, clipped to the rounded field, the text with selection, underlines and caret on top.
 */
#include "ui/controls/widgets/TKQTextEditor.h"

#include "ui/controls/widgets/TKQWidgetPaints.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkRRect.h"

void TKQTextEditor::Painter::paint(SkCanvas* canvas)
{
    const Data* frame = data.acquire();
    if (frame == nullptr || scaffold == nullptr)
        return;
    const bool focused = scaffold->focusState == 1;
    const SkRect& bounds = frame->fieldBounds;
    // The inset leaves room for the outer half of the 2-point focused outline, which is stroked
    // centred on this edge.
    const SkRRect field = SkRRect::MakeRectXY(
        SkRect::MakeLTRB(bounds.fLeft + 1.0f, bounds.fTop + 1.0f, bounds.fRight - 1.0f, bounds.fBottom - 1.0f), 2.0f, 2.0f);

    canvas->drawRRect(field, fillPaint(scaffold->findColour(juce::TextEditor::backgroundColourId)));
    SkPaint shadow = strokePaint(0xbf000000, 0.0f);
    shadow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(2.0f)));
    canvas->drawRRect(field, shadow);
    canvas->drawRRect(field, focused ? strokePaint(scaffold->findColour(juce::TextEditor::focusedOutlineColourId), 2.0f)
                                     : strokePaint(scaffold->findColour(juce::TextEditor::outlineColourId), 1.0f));

    canvas->save();
    canvas->clipRRect(field, true);
    // The local pointer keeps the paragraph alive through this paint even if the message thread
    // publishes another one meanwhile.
    const std::shared_ptr<const TKQParagraph> shown = text.load();
    if (shown && shown->laidOut() != nullptr)
        shown->laidOut()->paint(canvas, frame->textOffset.fX, frame->textOffset.fY);
    // The selection is painted over the glyphs, so an opaque highlight colour would hide them.
    if (!frame->selectionPath.isEmpty())
        canvas->drawPath(frame->selectionPath, fillPaint(scaffold->findColour(juce::TextEditor::highlightColourId)));
    if (!frame->underlinePath.isEmpty())
        canvas->drawPath(frame->underlinePath, fillPaint(scaffold->findColour(juce::TextEditor::textColourId)));
    if (focused && frame->caretVisible && frame->caretBlinkShown)
        canvas->drawRect(frame->caretRect, fillPaint(scaffold->findColour(juce::TextEditor::textColourId)));
    canvas->restore();
}
