#pragma once

#include "ui/render/TKQComponent.h"
#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQTextStyle.h"

#include <atomic>
#include <memory>
#include <string>

// A static, possibly multi-line text (form titles, explanations). Owners set the style, add text,
// lay the paragraph out at their width, size the block and hand the paragraph to the painter.
// Message thread, except the painter (render thread), which draws the last paragraph it was handed.
class TKQTextBlock : public juce::TKQComponent
{
public:
    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        // Message thread: the next frame draws this paragraph; the caller's reference is released.
        void setParagraph(std::shared_ptr<TKQParagraph>&& newParagraph);
        // Render thread: the paragraph at (0, 0) once it is laid out; no background.
        void paint(SkCanvas* canvas) override;

        std::atomic<std::shared_ptr<const TKQParagraph>> paragraph;
    };

    TKQTextBlock();

    // Adds text in the current style. A paragraph that already holds text may be in the painter's
    // hands, so it is never changed: the block gets a new one with the old text and the new, and
    // the painter keeps drawing the old one until it is handed the new.
    static void setText(TKQTextBlock& block, const std::string& text);

    const std::shared_ptr<Painter>& getPainter() const { return painter; }

    std::shared_ptr<Painter> painter;
    std::shared_ptr<TKQParagraph> paragraph;
    TKQTextStyle textStyle { TKQFontKind::textItalic, 0xffffffff, TKQTextAlign::left, 0xff111111, 0, 14.0f };
};
