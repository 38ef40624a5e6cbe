#pragma once

#include "ui/controls/widgets/TKQTextButton.h"
#include "ui/presets/TKQPresetElement.h"
#include "ui/presets/TKQRowLayout.h"
#include "ui/render/TKQComponent.h"
#include "ui/text/TKQShapedText.h"

#include "plugin/TKPresetRecord.h"
#include "plugin/TKQPresetController.h"
#include "base/TKQSignals.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// One section of the preset list: a 20-point header row (toggle triangle and title) above the
// section's rows. It opens and closes the section, loads the preset of a pressed row, asks for the
// preset menu on a popup-menu click and, in a user section, reorders the user file by dragging a row.
// A section of thousands of presets costs what the list shows of it: a row's text is laid out when the
// row comes near the view (until first measured it counts as one line high) and let go again when it is
// far from it, its height kept; row components exist only for the rows in view, reused as the list
// scrolls.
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
        // Shaped again for each look; a published title is never changed.
        std::atomic<std::shared_ptr<const TKQShapedText>> title;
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

        explicit DraggableElement(size_t rowCount);
        ~DraggableElement() override;

        // Does nothing with fewer than two rows or a position outside them.
        void startDrag(unsigned int position);
        void endDrag();

        size_t rowCount;
        bool dragging = false;
        unsigned int dragIndex = 0;
        juce::Point<int> dragOffset;
        std::shared_ptr<Painter> painter;
    };

    // records: the section's presets, in order, the first at list index firstIndex.
    TKQHeaderElement(std::shared_ptr<TKQPresetController> controller, uint32_t sectionIndex, bool isFactory,
                     uint32_t firstIndex, std::vector<TKPresetRecord> records);
    ~TKQHeaderElement() override;

    void toggleOpen();
    void syncOpenState(unsigned int index);
    void handlePresetMouse(unsigned int listIndex, const juce::MouseEvent& event, bool isUp);

    void mouseDown(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    // Restyles the title and the toggle; the list lays the rows out again in the new colour.
    void lookAndFeelChanged() override;
    void resized() override;
    bool updateAnimations(bool force) override;

    // The rows laid out and placed for the row width (again only when it or the look changed); their
    // height: laid out where known, one line for each of the others.
    int rowsHeight(int width);
    // Lays out the row at position now; true when its height changed.
    bool layOutRowAt(unsigned int position);
    // Lays out the rows that overlap the span (in section coordinates) and gives each a row component,
    // hiding the others (a pressed row keeps its own). True when a height changed: the list then lays
    // itself out again.
    bool showRowsIn(juce::Range<int> span);
    // Lays out the rows overlapping near (section coordinates) that have no text layout, nearest to y
    // first, taking one from budget each; returns how much the rows wholly above y grew, which the list
    // scrolls by to keep its view in place.
    int layOutRowsNear(int& budget, int y, juce::Range<int> near);
    // Lets go of the text layouts of the rows outside keep (section coordinates) that are not shown;
    // their heights stay known.
    void releaseRowsOutside(juce::Range<int> keep);
    // Whether every row overlapping the span has its text laid out.
    bool rowsLaidOutIn(juce::Range<int> span) const;

    // Where the row at position lies in the section, from its own or its estimated height.
    juce::Rectangle<int> getRowBounds(unsigned int position) const;
    size_t getRowCount() const { return records.size(); }
    const std::vector<TKPresetRecord>& getRecords() const { return records; }
    // The text layouts held, by position: only rows near the view have one.
    const std::unordered_map<uint32_t, TKQRowLayout>& getRowLayouts() const { return layouts; }
    // The row's text layout for the current row width, or null.
    const TKQRowLayout* findRowLayout(unsigned int position) const;
    // Whether the row's height was measured for the current row width.
    bool isMeasured(unsigned int position) const { return position < rowHeights.size() && rowHeights[position] != 0; }

    // Earlier rows by uuid: their record and layout.
    using EarlierRows = std::unordered_map<juce::String, std::pair<const TKPresetRecord*, const TKQRowLayout*>>;
    // Takes the layout of the earlier row with the same uuid, name and note for each row not laid out.
    void adoptLayouts(const EarlierRows& earlier);

    // The section's open state as the element shows it.
    bool isOpen() const { return painter->expanded.load(); }
    // The row components in view, in section order.
    const std::vector<std::shared_ptr<TKQPresetElement>>& getRows() const { return shownRows; }
    // The row component of the row at position, when it is in view.
    TKQPresetElement* findShownRow(unsigned int position) const;

    // The drop slot of the drag in progress, from the rows' places and the drag offset.
    QVNChecked<unsigned int> currentDropSlot() const;

    uint32_t getSectionIndex() const { return sectionIndex; }
    bool isFactorySection() const { return isFactory; }
    uint32_t getFirstIndex() const { return firstIndex; }
    DraggableElement& getDropMarker() { return *dropMarker; }
    TKQTextButton& getToggleButton() { return toggleButton; }
    const std::shared_ptr<Painter>& getPainter() const { return painter; }

    TKQSignals::Signal<void()> layoutChanged;
    // The list index of the row the menu is asked for.
    TKQSignals::Signal<void(unsigned int)> menuRequested;

private:
    // The title and the toggle's triangles in the look's text colour.
    void styleTitleAndToggle();
    void applyOpenState(bool open);
    // The triangle's click: toggles, and the section takes the keyboard as a press on its header row does.
    void toggleClicked(unsigned int, unsigned int);
    void updateMarker();
    bool hasLayout(size_t position) const;
    // Lays out the row's text when it has none; true when its height changed.
    bool layOutRow(size_t position);
    void updateRowTops();
    // The first row whose bottom lies below y.
    size_t rowAtOrBelow(int y) const;
    void hideRow(const std::shared_ptr<TKQPresetElement>& row);

    std::shared_ptr<TKQPresetController> controller;
    uint32_t sectionIndex;
    bool isFactory;
    uint32_t firstIndex;
    TKQTextButton toggleButton;
    std::vector<TKPresetRecord> records;
    // The measured row heights for the width and bar width below, one per record; 0 where not measured,
    // the row then counting as estimatedRowHeight.
    std::vector<int32_t> rowHeights;
    // The text layouts of the rows near the view, by position; each for the width, colour and bar width
    // below.
    std::unordered_map<uint32_t, TKQRowLayout> layouts;
    // rowTops[i] is the top of row i in the section, rowTops[size] the bottom of the last row.
    std::vector<int> rowTops;
    int rowWidth = 0;
    uint32_t colour = 0;
    int32_t barWidth = 0;
    int estimatedRowHeight = 0;
    std::vector<std::shared_ptr<TKQPresetElement>> shownRows;
    std::vector<std::shared_ptr<TKQPresetElement>> spareRows;
    std::unique_ptr<DraggableElement> dropMarker;
    std::shared_ptr<Painter> painter;
};
