#pragma once

#include "ui/render/TKQComponent.h"
#include "ui/text/TKQShapedText.h"

#include <atomic>
#include <memory>
#include <string>

// An underlined text that opens its URL in the browser when clicked (any button). The text is
// shaped on the render thread, once per setLink. Message thread, except the painter.
class TKQClickableLink : public juce::TKQComponent
{
public:
    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        // Render thread: the text centred, 2 points high, over a soft underline.
        void paint(SkCanvas* canvas) override;

        std::atomic<bool> textDirty { false };
        std::atomic<std::shared_ptr<const std::string>> text;
        TKQShapedText shapedText; // render thread only
    };

    TKQClickableLink();

    void setLink(const std::string& text, const juce::String& urlText);
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;

    const std::shared_ptr<Painter>& getPainter() const { return painter; }
    const juce::URL& getUrl() const { return url; }

private:
    std::shared_ptr<Painter> painter;
    juce::URL url;
};
