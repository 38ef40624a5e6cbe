/*
 * Picks the paragraph that will receive the text (a new one, the block's own while empty, or a
 * copy), then appends in the block's style.
 */
#include "ui/render/text/TKQTextBlock.h"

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
    block.paragraph->addText(text, block.style);
}
