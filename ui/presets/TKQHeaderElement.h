#pragma once

#include "ui/controls/TKQTextButton.h"
#include "ui/presets/TKQPresetElement.h"
#include "ui/render/TKQComponent.h"
#include "ui/render/text/TKQShapedText.h"

#include "plugin/TKQPresetController.h"
#include "plugin/TKQSignals.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// One section of the preset list: a 20-point header row (toggle triangle and title) above the
// section's rows. It opens and closes the section, loads the preset of a pressed row, asks for the
// preset menu on a popup-menu click and, in a user section, reorders the user file by dragging a row.
// Message thread, except the painters (render thread).
class TKQHeaderElement : public juce::TKQMetaComponentWithBackground, public TKQSignals::Trackable
{
public:
    static constexpr int headerHeight = 20;

    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;

        std::atomic<bool> expanded { false };
        std::atomic<bool> isLastSection { false };
        // Shaped before the section is first shown, never changed after.
        TKQShapedText title;
    };

    // The drag state of the section and the line where the dragged row would land. Takes no clicks.
    class DraggableElement : public juce::TKQComponent
    {
    public:
        class Painter : public juce::TKQSkiaComponent::PainterBase
        {
        public:
            void paint(SkCanvas* canvas) override;

            std::atomic<int32_t> markerY { 0 };
            std::atomic<bool> markerVisible { false };
        };

        explicit DraggableElement(std::vector<std::shared_ptr<TKQPresetElement>> rows);
        ~DraggableElement() override;

        // Does nothing with fewer than two rows or a position outside them.
        void startDrag(unsigned int position);
        void endDrag();

        std::vector<std::shared_ptr<TKQPresetElement>> rows;
        bool dragging = false;
        unsigned int dragIndex = 0;
        juce::Point<int> dragOffset;
        std::shared_ptr<Painter> painter;
    };

    TKQHeaderElement(std::shared_ptr<TKQPresetController> controller, uint32_t sectionIndex, bool isFactory,
                     uint32_t firstIndex, std::vector<std::shared_ptr<TKQPresetElement>> rows);
    ~TKQHeaderElement() override;

    void toggleOpen();
    void syncOpenState(unsigned int index);
    void handlePresetMouse(std::string uuid, const juce::MouseEvent& event, bool isUp);

    void mouseDown(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    void resized() override;
    bool updateAnimations(bool force) override;

    // The drop slot of the drag in progress, from the rows' places and the drag offset.
    QVNChecked<unsigned int> currentDropSlot() const;

    uint32_t getSectionIndex() const { return sectionIndex; }
    bool isFactorySection() const { return isFactory; }
    uint32_t getFirstIndex() const { return firstIndex; }
    const std::vector<std::shared_ptr<TKQPresetElement>>& getRows() const { return rows; }
    DraggableElement& getDropMarker() { return *dropMarker; }
    TKQTextButton& getToggleButton() { return toggleButton; }
    const std::shared_ptr<Painter>& getPainter() const { return painter; }

    TKQSignals::Signal<void()> layoutChanged;
    TKQSignals::Signal<void(std::string)> menuRequested;

private:
    void applyOpenState(bool open);
    void toggleClicked(unsigned int, unsigned int) { toggleOpen(); }
    void updateMarker();

    std::shared_ptr<TKQPresetController> controller;
    uint32_t sectionIndex;
    bool isFactory;
    uint32_t firstIndex;
    TKQTextButton toggleButton;
    std::vector<std::shared_ptr<TKQPresetElement>> rows;
    std::unique_ptr<DraggableElement> dropMarker;
    std::shared_ptr<Painter> painter;
};
