#pragma once

#include "ui/controls/widgets/TKQTextButton.h"
#include "ui/controls/widgets/TKQTextEditor.h"
#include "ui/render/TKQComponent.h"
#include "ui/text/TKQShapedText.h"

#include <memory>
#include <string>
#include <type_traits>

// A form row: a label, optionally with a dim "Optional" tag at its right end, left of a child
// widget that takes every input. Message thread, except the painter (render thread).
template <typename T>
class TKQComponentWithLabel : public juce::TKQComponent
{
public:
    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        Painter(std::string labelText, bool optional, juce::Rectangle<int> area)
            : label(std::move(labelText)), showOptional(optional), labelArea(area)
        {
        }

        void paint(SkCanvas* canvas) override
        {
            const SkPoint topLeft { float(labelArea.getX()), float(labelArea.getY()) };
            const SkPoint bottomRight { float(labelArea.getRight()), float(labelArea.getBottom()) };
            if (showOptional)
                drawAlignedText(canvas, "Optional", TKQTextStyle(TKQFontKind::textItalic, 0x88ffffff, TKQTextAlign::right, 0xff111111, 0, 10.0f), 1, topLeft,
                                bottomRight);
            drawAlignedText(canvas, label.c_str(), TKQTextStyle(TKQFontKind::textRegular, 0xffffffff, TKQTextAlign::left, 0xff111111, 0, 14.0f), 1, topLeft,
                            bottomRight);
        }

        const std::string label;
        const bool showOptional;
        const juce::Rectangle<int> labelArea;
    };

    TKQComponentWithLabel(const std::string& label, std::shared_ptr<T> child, bool showOptional) : component(std::move(child))
    {
        component->setVisible(true);
        addAndMakeVisible(*component);
        component->setBounds(childBounds());
        setSize(childBounds().getRight(), 34);
        painter = std::make_shared<Painter>(label, showOptional, juce::Rectangle<int>(0, 4, 96, 26));
        painter->scaffold = scaffold.get();
        setPainter(painter);
    }

    // The child's tick: the row repaints when its editor's caret blinks or its box animates.
    bool updateAnimations(bool force) override
    {
        const std::shared_ptr<T> held = component;
        return held->updateAnimations(force);
    }

    // The editor sits 104 points in, the check box 108.
    static juce::Rectangle<int> childBounds()
    {
        return { std::is_same_v<T, TKQTextButton> ? 108 : 104, 4, 192, 26 };
    }

    std::shared_ptr<T> component;
    std::shared_ptr<Painter> painter;
};

// The labelled text field, with the editor typed for its owner.
class TKQTextEditorWithLabel : public TKQComponentWithLabel<TKQTextEditor>
{
public:
    TKQTextEditorWithLabel(const std::string& label, bool showOptional)
        : TKQComponentWithLabel<TKQTextEditor>(label, std::make_shared<TKQTextEditor>(), showOptional), editor(component)
    {
    }

    std::shared_ptr<TKQTextEditor> editor;
};
