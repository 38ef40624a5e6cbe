#pragma once

#include "ui/presets/TKQRowLayout.h"
#include "ui/render/TKQComponent.h"
#include "ui/text/TKQParagraph.h"

#include "plugin/TKPresetRecord.h"
#include "plugin/TKQPresetController.h"
#include "base/TKQSignals.h"

#include <atomic>
#include <memory>
#include <string>

// One row of the preset list: the name and the note, a highlight while the preset is current and a
// star while it is the default. It passes every press, drag and release to its section through
// presetMouseEvent. A section keeps row components only for the rows in view and gives one to another
// preset when its own scrolls away (show). Message thread, except the painter (render thread).
class TKQPresetElement : public juce::TKQComponent, public TKQSignals::Trackable
{
public:
    static constexpr int textLeft = TKQRowLayout::textLeft;

    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        explicit Painter(int32_t rowIndex) : rowIndex(rowIndex) {}
        void paint(SkCanvas* canvas) override;

        // A published paragraph is never changed; each layout publishes a new one.
        std::atomic<std::shared_ptr<const TKQParagraph>> paragraph;
        std::atomic<int32_t> rowIndex;
        std::atomic<int32_t> currentIndex { -1 };
        std::atomic<int32_t> favoriteIndex { -1 };
    };

    TKQPresetElement(std::shared_ptr<TKQPresetController> controller, const TKPresetRecord& record, uint32_t listIndex);

    // Lays the text out for the row width (kept while the row keeps the size it gives itself), sizes
    // the row to the text height + 3 and returns that height.
    int heightForWidth(int width);
    // Takes the text layout of a row of an earlier list that showed the same name and note in the same
    // colour, so that a rebuilt list lays out only what changed. Only before this row has its own.
    void adoptLayout(const TKQPresetElement& earlier);
    // Makes this the row of another preset, with its layout, at the top y of its section.
    void show(const TKPresetRecord& record, uint32_t listIndex, const TKQRowLayout& layout, int y);
    // Drops the text layout of a row put aside, so that its section can let it go.
    void releaseLayout();
    void setCurrentIndex(unsigned int index);
    void updateFavorite();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    void resized() override;

    uint32_t getListIndex() const { return listIndex; }
    const TKPresetRecord& getRecord() const { return record; }
    const TKQRowLayout& getLayout() const { return layout; }
    const std::shared_ptr<Painter>& getPainter() const { return painter; }
    // The text colour and scroll-bar width a layout made now would use.
    uint32_t textColour() const;
    int32_t scrollBarWidth() const;

    // (list index, event, whether the event is a release): the row's own preset, also where presets
    // share a uuid or have none.
    TKQSignals::Signal<void(unsigned int, const juce::MouseEvent&, bool)> presetMouseEvent;

private:
    void publish(TKQRowLayout newLayout);

    std::shared_ptr<TKQPresetController> controller;
    TKPresetRecord record;
    uint32_t listIndex;
    TKQRowLayout layout;
    std::shared_ptr<Painter> painter;
};
