#pragma once

#include "ui/render/text/TKQParagraph.h"
#include "ui/render/text/TKQTextStyle.h"

#include <memory>
#include <string>

// The text of a text block: a paragraph its painter draws, and the style new text gets.
struct TKQTextBlock
{
    // Adds text to the block's paragraph. A paragraph that already holds text may be in a
    // painter's hands, so it is never changed: the block gets a new one with the old text and the
    // new, and the painter keeps drawing the old one until it is handed the new.
    static void setText(TKQTextBlock& block, const std::string& text);

    std::shared_ptr<TKQParagraph> paragraph;
    TKQTextStyle style;
};
