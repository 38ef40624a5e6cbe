/*
 * Exercises both toolbars directly, with no editor around them. Each test builds a toolbar through
 * mainToolbar or bannerToolbar, calls its setters and reads the outcome from the buttons: state
 * number, tooltip, click interception and the content held by the painter. A changed content
 * pointer is the sign of a redraw, an equal one shows that nothing was drawn. Timer callbacks and
 * animation frames are called by hand, so no test has to wait in real time. The golden image tests
 * settle each button on a scratch canvas before painting it on the raster that is compared.
 */
#include "ui/editor/toolbars/TKQToolbar.h"

#include "ui/sk/PixelCheck.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/text/TKQBoundedText.h"

#include "product/ProductDefinition.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace
{
// The look and feel is a shared instance, so a theme set by one test would carry over into the
// next. It is therefore put back to light both before and after each test.
class Toolbar : public ::testing::Test
{
protected:
    void SetUp() override { lookAndFeel->setDarkMode(0); }
    void TearDown() override { lookAndFeel->setDarkMode(0); }

    // Declared before lookAndFeel because members are built in order and destroyed in reverse:
    // JUCE is up before the shared instance is fetched and goes down only after this reference to
    // it is released.
    juce::ScopedJuceInitialiser_GUI messageThread;
    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
};

// The toolbars where the editor's layout puts them.
std::unique_ptr<TKQMainToolbar> mainToolbar(bool bActive = false)
{
    // A true bActive makes B the active slot, so the default is A.
    auto toolbar = std::make_unique<TKQMainToolbar>(bActive, toolbarItems);
    toolbar->setBounds(0, 260, 391, 30);
    return toolbar;
}

std::unique_ptr<TKQBannerToolbar> bannerToolbar()
{
    auto toolbar = std::make_unique<TKQBannerToolbar>(toolbarItems);
    // The top is at 290 because the main toolbar ends there (260 + 30).
    toolbar->setBounds(0, 290, 391, 22);
    return toolbar;
}

// The lookup uses at(), so an id the toolbar does not hold throws std::out_of_range instead of
// adding an empty entry.
TKQTextButton& button(TKQToolbar& toolbar, int id) { return *toolbar.buttons.at(id); }

// The shown content of a button, as the render thread would take it.
const TKQTextButton::ButtonData* shownContent(TKQTextButton& b) { return b.getPainter()->content.load().get(); }

// The colour of a text content's first line.
uint32_t textColour(TKQTextButton& b) { return shownContent(b)->text->lines.front().style.colour; }

// Only the button's own flag counts; the one for its children is fetched because JUCE returns the
// two together.
bool takesClicks(TKQTextButton& b)
{
    bool self = false;
    bool children = false;
    b.getInterceptsMouseClicks(self, children);
    return self;
}

// Alternates painting and animation updates so that transitions begun by a state or content change
// have run on before the picture that counts is painted. The scaffold gets the button's size
// first, as a painter draws within those bounds. The scratch canvas takes the intermediate frames
// and is never compared.
void settle(TKQTextButton& b, SkCanvas* scratch)
{
    b.scaffold->bounds = { 0, 0, b.getWidth(), b.getHeight() };
    for (int i = 0; i < 20; ++i)
    {
        b.getPainter()->paint(scratch);
        b.updateAnimations(false);
    }
}
} // namespace

TEST_F(Toolbar, ButtonsAreChildrenInIdOrderAtTheirItemPositionsWithTheirTooltips)
{
    const auto main = mainToolbar();
    const auto banner = bannerToolbar();

    struct Row
    {
        int id;
        juce::Rectangle<int> bounds; // inside the toolbar
        const char* tip;
    };
    const Row mainRows[] = {
        { 4, { 5, 0, 25, 30 }, "Undo" },
        { 5, { 30, 0, 25, 30 }, "Redo" },
        { 6, { 60, 0, 25, 30 }, "Prev Preset" },
        { 7, { 85, 0, 217, 30 }, "Presets" },
        { 8, { 302, 0, 25, 30 }, "Next Preset" },
        { 9, { 331, 3, 21, 24 }, "Toggle A/B" },
        { 10, { 352, 3, 14, 24 }, "Copy A to B" },
        { 11, { 366, 3, 21, 24 }, "Toggle A/B" },
    };
    // Row order is the expected child order, which follows the ids and not the screen: 16 sits at
    // x 143, left of 15 at x 162, yet comes after it.
    const Row bannerRows[] = {
        { 12, { 86, 0, 19, 22 }, "Preferences" },
        { 13, { 105, 0, 19, 22 }, "Diagnostics" },
        { 14, { 124, 0, 19, 22 }, "Manual" },
        { 15, { 162, 0, 19, 22 }, "Language" },
        { 16, { 143, 0, 19, 22 }, "Settings URL" },
        { 17, { 363, 0, 24, 22 }, "Zoom" },
        { 18, { 339, 0, 24, 22 }, "Zoom" },
        { 19, { 181, 0, 19, 22 }, "MIDI Learn" },
    };
    for (const auto& [toolbar, rows] : { std::pair<TKQToolbar*, std::vector<Row>> { main.get(), { std::begin(mainRows), std::end(mainRows) } },
                                         { banner.get(), { std::begin(bannerRows), std::end(bannerRows) } } })
    {
        // Stops here on a wrong count, as the loop below uses the row number as the child index.
        ASSERT_EQ(toolbar->getNumChildComponents(), static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
        {
            TKQTextButton& b = button(*toolbar, rows[i].id);
            EXPECT_EQ(toolbar->getChildComponent(static_cast<int>(i)), &b) << rows[i].id;
            EXPECT_EQ(b.getBounds(), rows[i].bounds) << rows[i].id;
            EXPECT_EQ(b.getStoredTip(), rows[i].tip) << rows[i].id;
            EXPECT_EQ(b.getNumStates(), 2u);
            EXPECT_FALSE(b.getWantsKeyboardFocus());
        }
    }
    // The copy button has no fixed text: its stored tip depends on which slot is active, so it is
    // set together with the A/B state.
    EXPECT_EQ(main->getTooltipText(10), "");
    EXPECT_THROW(main->buildItem(3 + 100), std::out_of_range);
}

TEST_F(Toolbar, UndoAndRedoAreDimAndIgnoreClicksUntilPossible)
{
    const auto main = mainToolbar();
    const uint32_t c = lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::primaryTextColourId);
    for (const int id : { 4, 5 })
    {
        EXPECT_EQ(button(*main, id).getCurrentState(), 0u);
        // The palette colour keeps its RGB and only its alpha is replaced, by 0x59 or about 35 %.
        // A colour of 0xff112233 would give 0x59112233.
        EXPECT_EQ(textColour(button(*main, id)), (c & 0xffffffu) | 0x59000000u);
        EXPECT_FALSE(takesClicks(button(*main, id)));
    }

    // The first argument is for undo and the second for redo, so exactly one of the two buttons
    // should change.
    main->setUndoRedoState(true, false);
    EXPECT_EQ(textColour(button(*main, 4)), (c & 0xffffffu) | 0xff000000u);
    EXPECT_TRUE(takesClicks(button(*main, 4)));
    EXPECT_EQ(textColour(button(*main, 5)), (c & 0xffffffu) | 0x59000000u);
    EXPECT_FALSE(takesClicks(button(*main, 5)));
}

TEST_F(Toolbar, ABStateMarksTheActiveSlotAndTurnsTheCopyArrow)
{
    const auto main = mainToolbar(true);
    // State 1 marks the active slot. With B active, button 9 (A) is at 0 and button 11 (B) at 1.
    EXPECT_EQ(button(*main, 9).getCurrentState(), 0u);
    EXPECT_EQ(button(*main, 11).getCurrentState(), 1u);
    EXPECT_EQ(button(*main, 10).getStoredTip(), "Copy B to A");
    // The arrow is a private use code point, so its shape comes from the icon font. The content
    // stores UTF-8, hence the conversion before comparing.
    const std::string leftArrow = juce::String::charToString(0xe208).toStdString();
    EXPECT_EQ(shownContent(button(*main, 10))->text->lines.front().text, leftArrow);

    main->setABState(false);
    EXPECT_EQ(button(*main, 9).getCurrentState(), 1u);
    EXPECT_EQ(button(*main, 11).getCurrentState(), 0u);
    EXPECT_EQ(button(*main, 10).getStoredTip(), "Copy A to B");
}

TEST_F(Toolbar, PresetNameIsDrawnOncePerChangeAndSlantedOnlyAfterTheDelay)
{
    const auto main = mainToolbar();
    TKQTextButton& name = button(*main, 7);
    main->setModified(false); // before any name: only recorded
    EXPECT_FALSE(main->nameShown);

    main->setPresetName("Mastering", false);
    // Held, so a new drawing cannot be allocated where this one was.
    auto drawn = name.getPainter()->content.load();
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(drawn->paragraph, nullptr);
    EXPECT_EQ(drawn->paragraph->text(), "Mastering");

    main->setPresetName("Mastering", false);
    // The second argument differs here, and even so the same text must not cause a redraw.
    main->setPresetName("Mastering", true);
    EXPECT_EQ(shownContent(name), drawn.get()) << "an unchanged name draws nothing";

    // true, false, true within the delay: one wait, the upright name at once (still the one drawn), no
    // second wait.
    main->setModified(true);
    // A JUCE timer that is not running reports an interval of 0, so a positive value means the
    // wait has begun.
    EXPECT_GT(main->refreshTimer.getTimerInterval(), 0);
    EXPECT_EQ(shownContent(name), drawn.get());
    main->setModified(false);
    EXPECT_EQ(shownContent(name), drawn.get());
    // shownModified describes what is drawn, not the last flag received: the earlier true never
    // reached the screen.
    EXPECT_FALSE(main->shownModified);
    main->setModified(true);
    EXPECT_EQ(main->refreshTimer.getTimerInterval(), TKQMainToolbar::modifiedNameDelayMs);
    EXPECT_EQ(shownContent(name), drawn.get());
    // Called directly, because the timer would fire only from a running message loop.
    main->refreshTimer.timerCallback(); // the first wait ends
    EXPECT_TRUE(main->shownModified);
    EXPECT_NE(shownContent(name), drawn.get());
    EXPECT_LE(main->refreshTimer.getTimerInterval(), 0);

    // Three times true in a row: drawn once.
    drawn = name.getPainter()->content.load();
    main->setModified(true);
    main->setModified(true);
    EXPECT_LE(main->refreshTimer.getTimerInterval(), 0);
    EXPECT_EQ(shownContent(name), drawn.get());
}

TEST_F(Toolbar, AModifiedFlagSetBeforeTheFirstNameIsDrawnWithItAtOnce)
{
    const auto main = mainToolbar();
    main->setModified(true);
    EXPECT_FALSE(main->nameShown);
    // There is no upright name on screen that a delay could keep steady, so no wait is started.
    EXPECT_LE(main->refreshTimer.getTimerInterval(), 0);
    main->setPresetName("Mastering", false);
    EXPECT_TRUE(main->nameShown);
    EXPECT_TRUE(main->shownModified);
    EXPECT_LE(main->refreshTimer.getTimerInterval(), 0);
}

TEST_F(Toolbar, TheMidiLearnIconPulsesOncePerSecondUntilStopped)
{
    const auto banner = bannerToolbar();
    TKQAnimatedValue& pulse = button(*banner, 19).getPainter()->animations[TKQTextButton::Painter::pulseAnimation];
    EXPECT_EQ(pulse.getDuration(), 1000.0f);
    // Another icon of the same toolbar keeps 500 ms, which shows that the longer pulse is set for
    // button 19 alone.
    EXPECT_EQ(button(*banner, 12).getPainter()->animations[TKQTextButton::Painter::pulseAnimation].getDuration(), 500.0f);

    pulse.start();
    pulse.tick();                             // the owner's per-frame tick takes the start
    for (int frame = 0; frame < 200; ++frame) // over three passes of 60 frames
        pulse.advance();
    EXPECT_TRUE(pulse.isRunning());
    pulse.requestStop();
    // After 200 frames the pulse is 20 frames into its fourth pass (3 x 60 + 20). 70 frames are
    // more than a whole pass, so it must have ended even if it first completes the one under way.
    for (int frame = 0; frame < 70; ++frame)
        pulse.advance();
    EXPECT_FALSE(pulse.isRunning());
}

TEST_F(Toolbar, ANameWiderThanItsButtonEndsWithAnEllipsis)
{
    const auto main = mainToolbar();
    main->setModified(false);
    main->setPresetName("Short", false);
    // The name is limited to a number of lines, so exceeding that limit is how the layout reports
    // that text was cut and the ellipsis shown.
    EXPECT_FALSE(shownContent(button(*main, 7))->paragraph->laidOut()->didExceedMaxLines());
    main->setPresetName("A very long preset name that cannot possibly fit into the name button", false);
    EXPECT_TRUE(shownContent(button(*main, 7))->paragraph->laidOut()->didExceedMaxLines());

    // A name of a million three-byte letters: only its start, in whole letters, is shaped.
    std::string letters;
    while (letters.size() < 3000000)
        letters += "\xe6\xbc\xa2";
    // The length is given in bytes, not letters.
    main->setPresetName(juce::String::fromUTF8(letters.data(), int(letters.size())), false);
    const TKQParagraph& shown = *shownContent(button(*main, 7))->paragraph;
    EXPECT_TRUE(shown.laidOut()->didExceedMaxLines());
    EXPECT_LE(shown.text().size(), TKQBoundedText::maxNameBytes);
    // Each letter takes three bytes, so a remainder would mean the cut fell inside a letter and
    // left invalid UTF-8.
    EXPECT_EQ(shown.text().size() % 3, 0u);
    // The kept text must be an exact prefix of the stored name, with nothing appended to it; the
    // ellipsis belongs to the layout only.
    EXPECT_EQ(letters.compare(0, shown.text().size(), shown.text()), 0);
}

// A name holding stored breaks shows whole on the button's one line, each break as the field's mark, in either
// direction; a tab as a space and other controls as nothing.
TEST_F(Toolbar, ANameWithBreaksShowsOnOneLineWithTheFieldsMarks)
{
    const auto main = mainToolbar();
    main->setModified(false);
    struct Case
    {
        const char* stored;
        const char* shown;
    };
    // Each stored character yields exactly one shown character, so positions in both texts agree.
    // A CR LF pair becomes the mark plus a zero width space (U+200B), and a control such as \x1b
    // becomes a word joiner (U+2060), which takes no width. The literals are split after \x0b and
    // \x0c because the hex escape would otherwise swallow the following d or e.
    const Case cases[] = {
        { "Two line\nname", "Two line\u21b5name" },
        { "a\r\nb\rc\x0b" "d\x0c" "e\u0085" "f\u2028g\u2029h", "a\u21b5\u200b" "b\u21b5" "c\u21b5" "d\u21b5" "e\u21b5" "f\u21b5" "g\u21b5" "h" },
        { "\u05e9\u05dc\u05d5\u05dd\n\u05e2\u05d5\u05dc\u05dd", "\u05e9\u05dc\u05d5\u05dd\u21b5\u05e2\u05d5\u05dc\u05dd" },
        { "Cell A\tCell B\x1b", "Cell A Cell B\u2060" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        main->setPresetName(juce::String::fromUTF8(c.stored), false);
        const TKQParagraph& shown = *shownContent(button(*main, 7))->paragraph;
        EXPECT_EQ(shown.text(), c.shown);
        // Must hold before lineText(0) is read below; a break left in the text would give a second
        // line.
        ASSERT_EQ(shown.laidOut()->lineNumber(), 1u);
        EXPECT_FALSE(shown.laidOut()->didExceedMaxLines());
        EXPECT_EQ(shown.laidOut()->lineText(0), c.shown);
    }
}

TEST_F(Toolbar, RefreshingANameThatWasNeverSetThrows)
{
    const auto main = mainToolbar();
    // There is no stored name to draw, so setPresetName has to come before any direct refresh.
    EXPECT_THROW(main->refreshPresetName(false), std::runtime_error);
}

TEST_F(Toolbar, ZoomButtonsShowWhetherAStepExistsAndNameIt)
{
    const auto banner = bannerToolbar();
    struct Row
    {
        int percent;
        unsigned int zoomInState;
        const char* zoomInTip;
        unsigned int zoomOutState;
        const char* zoomOutTip;
    };
    // State 0 means there is no further step, and the tip then names the end of the range: 2.0x at
    // 200 and 0.8x at 80. A value between steps counts as the step below it, so 110 gives the same
    // as 100: in to 1.2x, out to 0.8x and not to 1.0x.
    const Row rows[] = {
        { 100, 1, "Zoom: 1.2x", 1, "Zoom: 0.8x" },
        { 200, 0, "Zoom: 2.0x", 1, "Zoom: 1.4x" },
        { 80, 1, "Zoom: 1.0x", 0, "Zoom: 0.8x" },
        { 110, 1, "Zoom: 1.2x", 1, "Zoom: 0.8x" },
    };
    for (const Row& row : rows)
    {
        // The rows share one banner, so they also show that a button is enabled again: zoom in is
        // off at 200 and back on at 80.
        banner->updateZoomButtons(row.percent, 100, 2000, 453);
        TKQTextButton& zoomIn = button(*banner, 17);
        TKQTextButton& zoomOut = button(*banner, 18);
        EXPECT_EQ(zoomIn.getCurrentState(), row.zoomInState) << row.percent;
        EXPECT_EQ(zoomIn.getStoredTip(), row.zoomInTip) << row.percent;
        EXPECT_EQ(takesClicks(zoomIn), row.zoomInState == 1) << row.percent;
        EXPECT_EQ(zoomOut.getCurrentState(), row.zoomOutState) << row.percent;
        EXPECT_EQ(zoomOut.getStoredTip(), row.zoomOutTip) << row.percent;
        // The top byte is the alpha: about 95 % when a step exists, about 25 % when not.
        EXPECT_EQ(textColour(zoomIn) >> 24, row.zoomInState == 1 ? 0xf2u : 0x3fu) << row.percent;
    }

    // The main toolbar has no zoom buttons: nothing happens.
    const auto main = mainToolbar();
    main->updateZoomButtons(100, 100, 2000, 453);
}

TEST_F(Toolbar, MenuButtonsReturnToStateZero)
{
    const auto banner = bannerToolbar();
    // Put into state 1 first, since a button still at 0 would pass the check below even if the
    // reset did nothing.
    for (const int id : { 12, 13, 15, 19 })
        button(*banner, id).setState(1, false);
    banner->resetMenuButtons();
    for (const int id : { 12, 13, 15, 19 })
        EXPECT_EQ(button(*banner, id).getCurrentState(), 0u) << id;

    const auto main = mainToolbar();
    // Unlike updateZoomButtons, the reset does not tolerate missing buttons, so it may be called
    // only on a toolbar that has all the menu buttons.
    EXPECT_THROW(main->resetMenuButtons(), std::out_of_range);
}

TEST_F(Toolbar, AThemeChangeRestylesTheSameButtonsAndRedrawsTheName)
{
    const auto main = mainToolbar();
    main->setModified(false);
    main->setPresetName("Mastering", false);
    // Comparing addresses and order proves that the buttons are restyled in place. Rebuilding them
    // would leave dangling any reference held to a button.
    std::vector<juce::Component*> before;
    for (auto* child : main->getChildren())
        before.push_back(child);
    // Held, so the restyled content cannot be allocated where the old one was.
    const auto nameBefore = button(*main, 7).getPainter()->content.load();
    const uint32_t lightText = textColour(button(*main, 6));

    lookAndFeel->setDarkMode(1);
    // Changing the mode alters the palette only; this call is what tells the toolbar and its
    // children to take up the new colours.
    main->sendLookAndFeelChange();

    std::vector<juce::Component*> after;
    for (auto* child : main->getChildren())
        after.push_back(child);
    EXPECT_EQ(after, before);
    EXPECT_EQ(main->buttons.size(), 8u);
    EXPECT_NE(textColour(button(*main, 6)), lightText);
    EXPECT_EQ(textColour(button(*main, 6)), lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::primaryTextColourId));
    EXPECT_NE(shownContent(button(*main, 7)), nameBefore.get());
    EXPECT_EQ(button(*main, 11).getCurrentState(), 0u) << "A stays the active slot";
}

// Both toolbars in the light theme over their bands, as at the bottom of the canvas: undo possible,
// a modified preset name, A active, zoom at 100 %.
TEST_F(Toolbar, BothToolbarsWithTheirGlyphs)
{
    const auto main = mainToolbar();
    const auto banner = bannerToolbar();
    main->setUndoRedoState(true, false);
    // Set before the name, so that the slanted form is drawn at once and no timer has to run out.
    main->setModified(true);
    main->setPresetName("Gentle Mastering", false);
    banner->updateZoomButtons(100, 100, 2000, 453);

    TestRaster scratch(240, 40);
    // One pixel per unit: 391 wide and 30 + 22 high, the two toolbars stacked.
    TestRaster raster(391, 52);
    SkCanvas* canvas = raster.canvas();
    canvas->clear(0xffd9dee3);
    SkPaint band;
    band.setColor(0xff1d2935);
    canvas->drawRect(SkRect::MakeXYWH(0, 30, 391, 22), band);
    for (const auto& [toolbar, top] : { std::pair<TKQToolbar*, float> { main.get(), 0.0f }, { banner.get(), 30.0f } })
    {
        for (const auto& [id, b] : toolbar->buttons)
        {
            settle(*b, scratch.canvas());
            canvas->save();
            // A painter draws from its own origin, so the canvas is moved to the button's place:
            // its position in the toolbar plus the toolbar's top. The save and restore around it
            // keep the moves from adding up.
            canvas->translate(static_cast<float>(b->getX()), top + static_cast<float>(b->getY()));
            b->getPainter()->paint(canvas);
            canvas->restore();
        }
    }
    EXPECT_GOLDEN(raster, "toolbars");
}

// The preset name in both themes, as shown (above) and edited (below): at 200 %, and a name with emoji
// at 100 % and 200 % (each emoji in colour, the edited name slanted around them). Without the product's
// text face the edited name is drawn in DejaVu Sans Oblique.
TEST_F(Toolbar, TheEditedNameIsSlanted)
{
    struct Case
    {
        const char* name;
        int scale;
        const char* golden;
    };
    const Case cases[] = {
        { "Gentle Mastering", 2, "preset_name_edited" },
        { "Warm \U0001F600 Bus \u2764\uFE0F \U0001F44D\U0001F3FD", 1, "preset_name_emoji" },
        { "Warm \U0001F600 Bus \u2764\uFE0F \U0001F44D\U0001F3FD", 2, "preset_name_emoji_200" },
        { "\u05e9\u05dc\u05d5\u05dd 16 Bit \u05de\u05d9\u05e7\u05e1 \u05e2\u05d5\u05dc\u05dd", 1, "preset_name_first_strong" },
    };
    TestRaster scratch(240, 40);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.golden);
        const float scale = static_cast<float>(c.scale);
        // Four bands of 30 units, two themes times upright and slanted, each 217 units wide like
        // the name button. At scale 2 that makes 434 x 240 pixels.
        TestRaster raster(c.scale * 217, c.scale * 2 * 2 * 30);
        SkCanvas* canvas = raster.canvas();
        for (const int theme : { 0, 1 })
        {
            lookAndFeel->setDarkMode(theme);
            // Built after the theme is set, so its buttons take their colours from that theme from
            // the start.
            const auto main = mainToolbar();
            main->setModified(false);
            main->setPresetName(juce::String::fromUTF8(c.name), false);
            for (const bool modified : { false, true })
            {
                main->setModified(modified);
                // Ends the delay by hand; without this the modified pass would still paint the
                // upright name.
                main->refreshTimer.timerCallback();
                TKQTextButton& name = button(*main, 7);
                settle(name, scratch.canvas());
                // Light upright is at 0, light slanted at 30, dark upright at 60 and dark slanted
                // at 90.
                const float top = 30.0f * static_cast<float>(2 * theme + (modified ? 1 : 0));
                canvas->save();
                canvas->scale(scale, scale);
                SkPaint band;
                band.setColor(theme == 1 ? 0xff2b3036 : 0xffd9dee3);
                canvas->drawRect(SkRect::MakeXYWH(0, top, 217, 30), band);
                // Comes after the band, whose rectangle already includes top. As the scale was
                // applied first, the move is in unscaled units: 90 becomes 180 pixels at scale 2.
                canvas->translate(0, top);
                name.getPainter()->paint(canvas);
                canvas->restore();
            }
        }
        EXPECT_GOLDEN(raster, c.golden);
    }
}

// A name starting in Hebrew reads right to left, as its row reads it: its first word at the right, after "16 Bit"; one
// starting in Latin reads left to right with the Hebrew after it.
TEST_F(Toolbar, TheNameReadsInTheDirectionOfItsFirstStrongCharacter)
{
    const auto main = mainToolbar();
    main->setModified(false);
    for (const auto& [name, rightToLeft] : { std::pair { "\u05e9\u05dc\u05d5\u05dd 16 Bit", true },
                                             std::pair { "Bit 16 \u05e9\u05dc\u05d5\u05dd", false } })
    {
        SCOPED_TRACE(rightToLeft);
        main->setPresetName(juce::String::fromUTF8(name), false);
        main->refreshTimer.timerCallback();
        const auto* paragraph = shownContent(button(*main, 7))->paragraph->laidOut();
        ASSERT_NE(paragraph, nullptr);
        const auto boxOf = [&](unsigned codePoint) {
            // The range counts UTF-16 units. The names hold only characters of one unit each, so
            // an index into the text can be used as it is.
            const auto boxes = paragraph->getRectsForRange(codePoint, codePoint + 1, skia::textlayout::RectHeightStyle::kTight,
                                                           skia::textlayout::RectWidthStyle::kTight);
            return boxes.empty() ? SkRect::MakeEmpty() : boxes.front().rect;
        };
        // The name's first word against its last: right of it only when the name reads right to left.
        const unsigned lastWord = rightToLeft ? 8 : 7;
        // Index 0 is the first letter of the first word. Index 8 is the B of "Bit" in the Hebrew
        // name (four letters, a space, "16", a space), and index 7 the first Hebrew letter in the
        // Latin one.
        EXPECT_EQ(boxOf(0).fLeft > boxOf(lastWord).fLeft, rightToLeft);
    }
}
