/*
 * Checks the notice form, which shows a title and a message and asks to be closed by its OK button
 * or Return. TKQNoticeForm::request packs both texts into the settings the form is built from, and
 * setBounds lays the column out before anything is measured or painted. Closes records the
 * argument of each closeRequested signal.
 */
#include "ui/editor/forms/TKQNoticeForm.h"

#include "ui/render/TKQLookAndFeel.h"
#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct Closes : TKQSignals::Trackable
{
    void closed(unsigned int count) { counts.push_back(count); }
    std::vector<unsigned int> counts;
};

class NoticeForm : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread;
    // Declared after the JUCE initialiser, so it is obtained once JUCE is up and let go before
    // JUCE shuts down.
    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
};

const char* const message = "The preferences cannot be kept in\n~/.config/Quorvane/com.quorvane.json:\n"
                            "a folder is there, not a file.\nWhat you set now lasts until this session ends.";

// Every Skia layer of the form where the column put it.
void paintForm(juce::Component& form, SkCanvas* canvas)
{
    // The form itself is not painted, only its descendants. Translations and clips nest through
    // the recursion, so a child is drawn relative to its parent, after it and cut to its area. A
    // child that is no Skia component draws nothing but is still searched.
    for (juce::Component* child : form.getChildren())
    {
        const juce::Rectangle<int> placed = child->getBoundsInParent();
        canvas->save();
        canvas->translate(static_cast<float>(placed.getX()), static_cast<float>(placed.getY()));
        canvas->clipRect(SkRect::MakeWH(static_cast<float>(placed.getWidth()), static_cast<float>(placed.getHeight())));
        if (auto* layer = dynamic_cast<juce::TKQSkiaComponent*>(child))
        {
            layer->scaffold->bounds = { 0, 0, child->getWidth(), child->getHeight() };
            if (const auto painter = layer->scaffold->loadPainter())
                painter->paint(canvas);
        }
        paintForm(*child, canvas);
        canvas->restore();
    }
}
} // namespace

// The notice holds the request's title and message, wrapped within the form, and OK and Return close it
// (one form back); Tab stays on OK.
TEST_F(NoticeForm, ShowsTheRequestAndClosesOnOkOrReturn)
{
    TKQNoticeForm form(TKQNoticeForm::request("Preferences are not kept", message));
    form.setBounds(0, 0, 453, 312);
    EXPECT_EQ(form.title->paragraph->text(), "Preferences are not kept");
    EXPECT_EQ(form.message->paragraph->text(), message);
    // The message has three line breaks, hence at least four lines; wrapping may add more.
    EXPECT_GE(form.message->paragraph->laidOut()->lineNumber(), 4u);
    for (const auto& field : form.fields)
        EXPECT_TRUE(juce::Rectangle<int>(0, 0, 453, 312).contains(field->getBoundsInParent())) << field->getBoundsInParent().toString();
    const auto traverser = form.createKeyboardFocusTraverser();
    // The search wraps round to its start, as OK is the only field that takes focus.
    EXPECT_EQ(traverser->getNextComponent(form.okButton.get()), form.okButton.get());

    Closes closes;
    form.closeRequested.connect(&Closes::closed, &closes);
    form.okButton->clicked.emit(0, 0);
    EXPECT_TRUE(form.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(form.keyPressed(juce::KeyPress('x')));
    // One entry from the button and one from Return; the refused 'x' must add none.
    EXPECT_EQ(closes.counts, (std::vector<unsigned int> { 1, 1 }));

    TKQNoticeForm empty(TKQModalSettings {});
    EXPECT_EQ(empty.message->paragraph->text(), "");
}

// The notice in the light theme over the form colour.
TEST_F(NoticeForm, NoticeGolden)
{
    // Set before the form is built, as the look and feel is shared and its mode should not be
    // taken for granted.
    lookAndFeel->setDarkMode(0);
    TKQNoticeForm form(TKQNoticeForm::request("Preferences are not kept", message));
    form.setBounds(0, 0, 453, 312);
    TestRaster raster(453, 312);
    // The OR forces full alpha and leaves the colour as it is, so the golden image has an opaque
    // ground.
    raster.canvas()->clear(lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::modalSurfaceColourId) | 0xff000000u);
    paintForm(form, raster.canvas());
    EXPECT_GOLDEN(raster, "notice_preferences_not_kept");
}
