// A look-and-feel change (a theme switch, asked for or made by a desktop that turns dark at dusk) over a
// library of 10,000 presets scrolled far from the current preset: the browser shows the same rows at the
// same places with the same sections open, in the new colours.
#include "plugin/UserLibraryText.h"
#include "ui/presets/BrowserFixture.h"
#include "ui/presets/BrowserPlace.h"

#include "ui/presets/TKQPresetComponent.h"
#include "ui/presets/TKQPresetView.h"
#include "ui/render/TKQLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class LookAndFeelChange : public BrowserFixture
{
protected:
    void SetUp() override { lookAndFeel->setDarkMode(0); }
    void TearDown() override
    {
        view.reset();
        lookAndFeel->setDarkMode(0);
    }

    // The browser in a parent as the editor holds it, the first preset current (its section opened by the
    // reload), then that section closed and three others opened, scrolled to the middle of the list with
    // the rows near the view laid out.
    void openScrolledToTheMiddle()
    {
        start(userLibraryText(10000, 1000), "");
        controller->loadPreset(0, TKQPresetController::undoableLoad, true);
        view = std::make_unique<TKQPresetView>(controller);
        view->setBounds(0, 0, 391, 260);
        parent.setSize(391, 260);
        parent.addAndMakeVisible(*view);
        view->setVisible(true);
        view->handleUpdateNowIfNeeded();
        const auto& headers = view->getPresetList()->getHeaders();
        for (const size_t section : { size_t(0), size_t(3), size_t(4), size_t(6) })
            headers[section]->toggleOpen();
        scrollTo(view->getPresetList()->getHeight() / 2);
        ASSERT_TRUE(BrowserPlace::settle(*view->getPresetList()));
    }

    void scrollTo(int position)
    {
        TKQViewport& viewport = view->getViewport();
        viewport.getViewedComponent()->setTopLeftPosition(viewport.viewportPosToCompPos({ 0, position }));
    }

    BrowserPlace place() { return BrowserPlace::of(*view, *controller); }

    // Every row in view shows a layout in the look's text colour, and its painter draws that layout.
    void expectRowsInViewInTheLooksColour()
    {
        const uint32_t text = lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::primaryTextColourId);
        int shown = 0;
        for (const auto& header : view->getPresetList()->getHeaders())
            for (const auto& row : header->getRows())
                if (row->isVisible())
                {
                    ++shown;
                    EXPECT_EQ(row->getLayout().colour, text) << row->getListIndex();
                    EXPECT_EQ(row->getPainter()->paragraph.load(), row->getLayout().paragraph) << row->getListIndex();
                }
        EXPECT_GT(shown, 5);
    }

    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    juce::Component parent;
    std::unique_ptr<TKQPresetView> view;
};
} // namespace

// Light to dark and back: at once and after the ticks have laid out the rows near the view again, the
// view has not moved, the row at its top is the same at the same distance, and no section opened or
// closed; the rows in view are drawn in the new text colour.
TEST_F(LookAndFeelChange, TheBrowserKeepsItsPlaceAndOpenSectionsAcrossThemeSwitches)
{
    openScrolledToTheMiddle();
    const BrowserPlace before = place();
    ASSERT_GT(before.viewTop, 10000) << "scrolled far from the current preset's page";
    ASSERT_EQ(before.shownOpen, before.recordedOpen);
    ASSERT_EQ(before.shownOpen, std::vector<bool>({ false, false, false, true, true, false, true, false, false, false }));

    for (const int theme : { 1, 0 })
    {
        SCOPED_TRACE(theme == 1 ? "to dark" : "back to light");
        lookAndFeel->setDarkMode(theme);
        parent.sendLookAndFeelChange();
        EXPECT_EQ(place(), before) << "right after the change";
        expectRowsInViewInTheLooksColour();
        ASSERT_TRUE(BrowserPlace::settle(*view->getPresetList()));
        EXPECT_EQ(place(), before) << "after the rows near the view were laid out again";
        expectRowsInViewInTheLooksColour();
    }
}
