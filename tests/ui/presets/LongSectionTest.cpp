// A section of thousands of presets in the browser: only the rows in view have components, only the rows
// near the view have laid out text, and what shows is what a list laid out in full would show, wherever
// the list is scrolled; the rows near the view are laid out a few at a time, then nothing more is done,
// and the text of rows far from the view is let go.
#include "ui/presets/BrowserFixture.h"
#include "ui/controls/PointerEvents.h"

#include "ui/presets/TKQPresetComponent.h"
#include "ui/presets/TKQPresetView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr int presetCount = 3000;

class LongSection : public BrowserFixture
{
protected:
    // One user section; every fifth preset has a note long enough to wrap onto three or more lines.
    void startWithLongSection()
    {
        std::string presets;
        for (int i = 0; i < presetCount; ++i)
        {
            const std::string note = i % 5 == 2 ? "a note long enough to wrap onto more lines of the list, about where "
                                                  "this preset came from and what it is for, number " + std::to_string(i)
                                                : "";
            presets += std::string(i ? "," : "") + R"({"name": "Preset )" + std::to_string(i) + R"(", "note": ")" + note
                       + R"(", "uuid": "p-)" + std::to_string(i) + R"(", "values": {"1": 2}})";
        }
        start(R"({"TS3X": {"sections": [{"section": "Collection", "presets": [)" + presets + "]}]}}", "");
        controller->loadPreset(0, TKQPresetController::undoableLoad, true);

        view = std::make_unique<TKQPresetView>(controller);
        view->setBounds(0, 0, 391, 260);
        view->setVisible(true);
        view->handleUpdateNowIfNeeded();
        // Every row laid out, as a list without a viewport lays itself out.
        reference = std::make_shared<TKQPresetComponent>(controller);
        reference->setSize(391, 0);
        reference->updateLayout();
    }

    TKQHeaderElement& section() { return *view->getPresetList()->getHeaders()[0]; }
    TKQHeaderElement& referenceSection() { return *reference->getHeaders()[0]; }
    juce::Range<int> viewed() { return view->getPresetList()->visibleRange(); }

    void scrollTo(int position)
    {
        TKQViewport& viewport = view->getViewport();
        viewport.getViewedComponent()->setTopLeftPosition(viewport.viewportPosToCompPos({ 0, position }));
    }

    // The rows with a visible component, in order.
    std::vector<TKQPresetElement*> visibleRows()
    {
        std::vector<TKQPresetElement*> rows;
        for (const auto& row : section().getRows())
            if (row->isVisible())
                rows.push_back(row.get());
        return rows;
    }

    // Every row overlapping the view has a visible component that shows its own preset, laid out as in
    // the reference, right below the one before it; no other row has one.
    void expectTheRowsInViewShown(const char* where)
    {
        SCOPED_TRACE(where);
        const auto rows = visibleRows();
        ASSERT_FALSE(rows.empty());
        const int sectionTop = section().getY();
        EXPECT_LE(sectionTop + rows.front()->getY(), std::max(viewed().getStart(), sectionTop + TKQHeaderElement::headerHeight + 1));
        EXPECT_GE(sectionTop + rows.back()->getBottom(), std::min(viewed().getEnd(), view->getPresetList()->getHeight() - 2));
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const unsigned int position = rows[i]->getListIndex();
            EXPECT_EQ(rows[i]->getRecord().uuid.toStdString(), "p-" + std::to_string(position));
            EXPECT_EQ(rows[i]->getHeight(), referenceSection().getRowBounds(position).getHeight()) << position;
            EXPECT_EQ(rows[i]->getBounds(), section().getRowBounds(position));
            const TKQRowLayout* layout = section().findRowLayout(position);
            ASSERT_NE(layout, nullptr) << position;
            EXPECT_EQ(rows[i]->getPainter()->paragraph.load(), layout->paragraph);
            if (i > 0)
            {
                EXPECT_EQ(rows[i]->getListIndex(), rows[i - 1]->getListIndex() + 1);
                EXPECT_EQ(rows[i]->getY(), rows[i - 1]->getBottom());
            }
        }
        EXPECT_LT(section().getNumChildComponents(), 3 * int(rows.size()) + 4) << "components only for what is in view";
    }

    std::unique_ptr<TKQPresetView> view;
    std::shared_ptr<TKQPresetComponent> reference;
};
} // namespace

// Opening the browser lays out about a page of rows, not the section; at the top, in the middle and at
// the end of the section the rows in view are shown, and paging through all of it never builds more
// row components than a few pages' worth.
TEST_F(LongSection, OnlyTheRowsInViewAreLaidOutAndShown)
{
    startWithLongSection();
    EXPECT_LT(section().getRowLayouts().size(), 40u);

    const int end = view->getPresetList()->getHeight();
    struct Case
    {
        const char* where;
        int position;
    };
    for (const Case c : { Case { "top", 0 }, Case { "middle", end / 2 }, Case { "end", end } })
    {
        scrollTo(c.position);
        expectTheRowsInViewShown(c.where);
    }
    for (int position = 0; position < view->getPresetList()->getHeight(); position += 236)
        scrollTo(position);
    expectTheRowsInViewShown("after paging through the section");
    EXPECT_LT(section().getRowLayouts().size(), 150u) << "a few pages of laid-out text, not the section's";
}

// The rows near the view are laid out a few at a time: each time the list moves by what the rows above
// the view grew, so the row at the top of the view stays where it was; once they are, a tick does
// nothing, the rows near the view lie where they lie in the reference, and rows far away were not laid
// out.
TEST_F(LongSection, LayingOutTheRowsNearTheViewKeepsItInPlaceThenStops)
{
    startWithLongSection();
    scrollTo(view->getPresetList()->getHeight() / 2);
    const auto topRow = [&] {
        for (TKQPresetElement* row : visibleRows())
            if (section().getY() + row->getBottom() > viewed().getStart())
                return std::pair(row->getListIndex(), section().getY() + row->getY() - viewed().getStart());
        return std::pair(0u, 0);
    };
    const auto before = topRow();
    int ticks = 0;
    while (!view->getPresetList()->rowsNearViewLaidOut() && ticks < presetCount)
    {
        view->getPresetList()->layOutMoreRows(TKQPresetComponent::rowsLaidOutPerTick);
        ++ticks;
        ASSERT_EQ(topRow(), before) << "after tick " << ticks;
    }
    EXPECT_LT(ticks, 10);
    EXPECT_FALSE(view->getPresetList()->layOutMoreRows(TKQPresetComponent::rowsLaidOutPerTick)) << "nothing left to do";
    EXPECT_EQ(topRow(), before);

    const unsigned int top = before.first;
    const int page = viewed().getLength();
    for (unsigned int position = top; section().getRowBounds(position).getY() < section().getRowBounds(top).getY() + 2 * page; ++position)
    {
        ASSERT_NE(section().findRowLayout(position), nullptr) << position;
        EXPECT_EQ(section().getRowBounds(position).getHeight(), referenceSection().getRowBounds(position).getHeight()) << position;
    }
    for (unsigned int position : { 0u, 2u, 7u, unsigned(presetCount - 1) })
        EXPECT_EQ(section().findRowLayout(position), nullptr) << position;
    expectTheRowsInViewShown("near rows laid out");
}

// Scrolled far away, the rows left behind let their text go, from the section and from the row
// components put aside alike, so the memory is returned; their heights stay, so the list keeps its
// geometry and shows them as before when scrolled back.
TEST_F(LongSection, RowsFarFromTheViewLetTheirTextGoAndKeepTheirHeights)
{
    startWithLongSection();
    const int middle = view->getPresetList()->getHeight() / 2;
    scrollTo(middle);
    int ticks = 0;
    while (ticks < presetCount
           && (view->getPresetList()->layOutMoreRows(TKQPresetComponent::rowsLaidOutPerTick) || !view->getPresetList()->rowsNearViewLaidOut()))
        ++ticks;
    ASSERT_LT(ticks, presetCount) << "laying out the rows near the view never ends";
    const std::vector<TKQPresetElement*> rows = visibleRows();
    ASSERT_FALSE(rows.empty());
    const unsigned int position = rows.front()->getListIndex();
    const juce::Rectangle<int> bounds = section().getRowBounds(position);
    const int height = view->getPresetList()->getHeight();
    std::vector<std::weak_ptr<const TKQParagraph>> paragraphs;
    for (const auto& [index, layout] : section().getRowLayouts())
        paragraphs.push_back(layout.paragraph);

    scrollTo(0);
    EXPECT_EQ(section().findRowLayout(position), nullptr);
    EXPECT_TRUE(section().isMeasured(position));
    size_t alive = 0;
    for (const auto& paragraph : paragraphs)
        alive += paragraph.expired() ? 0 : 1;
    EXPECT_EQ(alive, 0u) << "no text of the rows left behind is held anywhere";
    EXPECT_EQ(view->getPresetList()->getHeight(), height);
    EXPECT_EQ(section().getRowBounds(position), bounds);

    scrollTo(middle);
    EXPECT_EQ(section().getRowBounds(position), bounds);
    expectTheRowsInViewShown("scrolled back");
}

// The current preset far down the section, past rows not laid out yet, scrolls fully into view: its
// bottom at the view's bottom, as in a list laid out in full; back up, its top at the view's top.
TEST_F(LongSection, TheCurrentRowScrollsFullyIntoViewPastRowsNotLaidOut)
{
    startWithLongSection();
    for (const unsigned int index : { 2402u, 2403u, 1207u, 7u })
    {
        SCOPED_TRACE(index);
        const juce::Rectangle<int> before = view->getViewport().getViewArea();
        const bool below = section().getY() + section().getRowBounds(index).getBottom() > before.getBottom();
        controller->loadPreset(index, TKQPresetController::undoableLoad, true);
        const juce::Rectangle<int> area = view->getViewport().getViewArea();
        const juce::Rectangle<int> row = section().getRowBounds(index) + juce::Point<int>(0, section().getY());
        EXPECT_EQ(row.getHeight(), referenceSection().getRowBounds(index).getHeight());
        if (below)
        {
            EXPECT_EQ(area.getBottom(), row.getBottom());
        }
        else
        {
            EXPECT_EQ(area.getY(), row.getY());
        }
        expectTheRowsInViewShown("after scrolling to the current row");
        const TKQPresetElement* shown = section().findShownRow(index);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getPainter()->currentIndex.load(), int(index));
    }
}

// A row far down a long section, scrolled into view, loads when pressed and drags to a new place in the
// user file with the line where it lands, as a row of a short section does.
TEST_F(LongSection, ARowScrolledIntoViewLoadsAndDrags)
{
    startWithLongSection();
    scrollTo(section().getY() + section().getRowBounds(1500).getY());
    TKQPresetElement* row = section().findShownRow(1500);
    ASSERT_NE(row, nullptr);
    PointerEvents pointer(*row);
    row->mouseDown(pointer.down(50, 5));
    EXPECT_EQ(controller->currentPresetIndex, 1500u);
    ASSERT_EQ(section().findShownRow(1500), row) << "the pressed row keeps its component";

    // Its top edge at the middle of the next row: it lands below that row.
    const auto bounds = [&](unsigned int position) { return section().getRowBounds(position); };
    const int dy = bounds(1501).getY() + bounds(1501).getHeight() / 2 - bounds(1500).getY();
    row->mouseDrag(pointer.drag(50, 5 + float(dy)));
    auto& marker = section().getDropMarker();
    EXPECT_TRUE(marker.painter->markerVisible.load());
    EXPECT_EQ(marker.painter->markerY.load(), bounds(1502).getY() - marker.getY());
    row->mouseUp(pointer.up(50, 5 + float(dy), 0, true));
    const std::vector<std::string> order = userOrder();
    ASSERT_EQ(order.size(), size_t(presetCount));
    EXPECT_EQ(std::vector<std::string>(order.begin() + 1499, order.begin() + 1503),
              std::vector<std::string>({ "p-1499", "p-1501", "p-1500", "p-1502" }));
}

// A row component that scrolled away and came back as another preset's row speaks for that preset: a
// press loads it and a popup click asks for its menu.
TEST_F(LongSection, AReusedRowComponentActsForItsNewPreset)
{
    startWithLongSection();
    juce::Component holder;
    holder.setSize(391, 236);
    auto list = std::make_shared<TKQPresetComponent>(controller);
    holder.addAndMakeVisible(*list);
    list->setSize(391, 0);
    list->updateLayout();
    TKQHeaderElement& header = *list->getHeaders()[0];
    struct Menus : TKQSignals::Trackable
    {
        void requested(unsigned int listIndex) { indices.push_back(listIndex); }
        std::vector<unsigned int> indices;
    } menus;
    header.menuRequested.connect(&Menus::requested, &menus);

    const TKQPresetElement* first = header.findShownRow(3);
    ASSERT_NE(first, nullptr);
    list->setTopLeftPosition(0, -header.getRowBounds(2000).getY());
    TKQPresetElement* reused = nullptr;
    for (const auto& row : header.getRows())
        if (row.get() == first)
            reused = row.get();
    ASSERT_NE(reused, nullptr) << "the component of row 3 shows another row now";
    const unsigned int index = reused->getListIndex();
    EXPECT_GE(index, 2000u);
    EXPECT_EQ(reused->getRecord().uuid.toStdString(), "p-" + std::to_string(index));
    EXPECT_EQ(reused->getBounds(), header.getRowBounds(index));

    PointerEvents popup(*reused);
    reused->mouseDown(popup.down(50, 5, 0, 1, true));
    EXPECT_EQ(menus.indices, std::vector<unsigned int>({ index }));
    PointerEvents press(*reused);
    reused->mouseDown(press.down(50, 5));
    EXPECT_EQ(controller->currentPresetIndex, index);
    EXPECT_EQ(reused->getPainter()->rowIndex.load(), int(index));
}
