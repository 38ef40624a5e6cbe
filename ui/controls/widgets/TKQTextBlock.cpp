/*
 * Holds a paragraph that its owner builds on the message thread and the painter draws on the
 * render thread. setText changes just the block's own paragraph; nothing new shows until the owner
 * passes it to setParagraph.
 */
#include "ui/controls/widgets/TKQTextBlock.h"

TKQTextBlock::TKQTextBlock()
{
    painter = std::make_shared<Painter>();
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

void TKQTextBlock::setText(TKQTextBlock& block, const std::string& text)
{
    if (!block.paragraph)
    {
        block.paragraph = std::make_shared<TKQParagraph>();
        block.paragraph->reset(false);
    }
    else if (block.paragraph->isEmpty())
        block.paragraph->reset(false);
    else
        block.paragraph = std::make_shared<TKQParagraph>(*block.paragraph);
    block.paragraph->addText(text, block.textStyle);
}

void TKQTextBlock::Painter::setParagraph(std::shared_ptr<TKQParagraph>&& newParagraph)
{
    paragraph.store(std::shared_ptr<const TKQParagraph>(std::move(newParagraph)));
    if (scaffold != nullptr)
        scaffold->markPaintDirty();
}

void TKQTextBlock::Painter::paint(SkCanvas* canvas)
{
    // This reference keeps the paragraph alive through the draw if another is stored meanwhile.
    const std::shared_ptr<const TKQParagraph> shown = paragraph.load();
    if (shown && shown->laidOut() != nullptr)
        shown->laidOut()->paint(canvas, 0.0f, 0.0f);
}
