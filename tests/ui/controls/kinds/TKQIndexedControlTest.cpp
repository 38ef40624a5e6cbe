/*
 * Checks a control that picks one of a few indexed choices by arrow strips, keys or a popup menu.
 * The tests build the control on a real parameter and send it hand-made mouse and key events with
 * chosen times, then look at the parameter, its open gestures, the painter's animations and the
 * tooltip. Menus are recorded, not shown: the subclass keeps each menu with its generation number,
 * and the test later plays the menu's end by calling choiceMenuFinished with that number. A
 * parameter changed from outside reaches the control only when the test calls poll.
 */
#include "ui/controls/kinds/TKQIndexedControl.h"

#include "product/ProductParamDefinitions.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/TKQPopupMenuItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using juce::KeyPress;
using juce::TKQAudioParameter;

namespace
{
// Records the menus it would show instead of opening windows: the menu, the options and the
// bookkeeping of a shown menu are the control's own.
class MenuRecordingControl : public TKQIndexedControl
{
public:
    using TKQIndexedControl::TKQIndexedControl;

    // Does the work around a shown menu without a window: builds the menu, then tells the control
    // that it is open. The number returned identifies this showing and is needed to finish it, so
    // menus[i] and generations[i] belong together.
    void showChoiceMenu() override
    {
        menus.push_back(buildChoiceMenu());
        generations.push_back(noteChoiceMenuShown());
    }

    std::vector<juce::PopupMenu> menus;
    std::vector<uint32_t> generations;
};

// Gestures are counted by their source, so a test can tell that a key press opened a keyboard
// gesture and that a click opened a pointer one.
constexpr int32_t pointer = TKQAudioParameter::pointerGesture;
constexpr int32_t keyboard = TKQAudioParameter::keyboardGesture;

class IndexedControl : public ::testing::Test
{
protected:
    // The event time also serves as the time of the press, so an event made here has been held for
    // no time at all. A test that needs a held press must build its own event. The position
    // likewise doubles as the press position, and the event counts as a single click without a
    // drag.
    juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> p, juce::Time time,
                             juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0, 0, 0, 0,
                                &component, &component, time, p, time, 1, false);
    }

    void click(TKQIndexedControl& control, juce::Point<float> p, juce::Time time = juce::Time::getCurrentTime())
    {
        control.mouseDown(mouseAt(control, p, time));
    }

    void release(TKQIndexedControl& control, juce::Point<float> p)
    {
        // No button is down any more at mouse up, hence the empty modifiers.
        control.mouseUp(mouseAt(control, p, juce::Time::getCurrentTime(), {}));
    }

    TKQControl::KeyRecord key(int keyCode)
    {
        TKQControl::KeyRecord record;
        record.key = KeyPress(keyCode);
        return record;
    }

    static float plain(const TKQAudioParameter& parameter)
    {
        // Scales by the maximum in the definition table, so it works for any parameter here whose
        // range starts at 0: 0.5 is 3 for Bit Depth and 1.0 is 1 for Power.
        return parameter.getValue() * paramDefinitions[static_cast<size_t>(parameter.index)].maxValue;
    }

    // The editor's poll.
    static void poll(TKQIndexedControl& control, const TKQAudioParameter& parameter)
    {
        control.setNormalisedValue(parameter.getValue());
    }

    // Declared first, so JUCE is running before the look and feel is fetched and is still running
    // when that is released: members are destroyed in reverse order.
    juce::ScopedJuceInitialiser_GUI gui;
    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
};
} // namespace

TEST_F(IndexedControl, ConstructionPlacesStripsAnchorAndFocusRing)
{
    TKQAudioParameter bitDepth { 1, 2.0f };
    TKQIndexedControl control(&bitDepth, 1);
    // The strips leave x 107 to 183 between them for opening the menu.
    EXPECT_EQ(control.getDecrementStrip(), juce::Rectangle<float>(0, 0, 107, 65));
    EXPECT_EQ(control.getIncrementStrip(), juce::Rectangle<float>(183, 0, 107, 65));
    // The anchor runs from x 95 to 195 and so overlaps each strip by 12 points. It only gives the
    // menu its place and width, and stays invisible.
    EXPECT_EQ(control.getMenuAnchor().getBounds(), juce::Rectangle<int>(95, 12, 100, 41));
    EXPECT_FALSE(control.getMenuAnchor().isVisible());
    EXPECT_EQ(control.getMenuAnchor().getParentComponent(), &control);
    EXPECT_EQ(control.focusRingData->outset, 3.0f);
    EXPECT_EQ(control.focusRingData->x, 95.0f);
    EXPECT_EQ(control.focusRingData->y, 18.0f);
    EXPECT_EQ(control.focusRingData->cornerRadius, 4.0f);
    TKQControl::LookAndFeelMethods& colours = *lookAndFeel;
    const uint32_t accent = colours.getControlColour(control.getParameterIndex());
    // The colour is packed as 0xAARRGGBB while the ring takes channels from 0 to 1, so each byte
    // is divided by 255.
    EXPECT_NEAR(control.focusRingData->red, static_cast<float>((accent >> 16) & 0xff) / 255.0f, 1e-6);
    EXPECT_NEAR(control.focusRingData->blue, static_cast<float>(accent & 0xff) / 255.0f, 1e-6);
    EXPECT_EQ(control.focusRingData->alpha, 1.0f);
    EXPECT_EQ(control.getStoredTip(), "Bit Depth");
    EXPECT_EQ(control.currentPlainValue(), 2);

    TKQAudioParameter power { 0, 1.0f };
    TKQIndexedControl powerControl(&power, 0);
    EXPECT_EQ(powerControl.focusRingData->outset, 0.0f) << "display style 5";
    EXPECT_THROW(TKQIndexedControl(&power, 5), std::out_of_range);
}

TEST_F(IndexedControl, ClickZonesOfTheArrowKind)
{
    struct Case
    {
        juce::Point<float> at;
        float start;
        float expected;
        size_t menus;
    };
    // The strips are half-open: 106.9 still steps down but 107.0 opens the menu, and 183.0 is the
    // first point that steps up. Stepping wraps round at both ends, so 6 goes up to 0 and 0 goes
    // down to 6.
    const Case cases[] = {
        { { 0.0f, 30.0f }, 2, 1, 0 },
        { { 106.9f, 64.0f }, 2, 1, 0 },
        { { 107.0f, 30.0f }, 2, 2, 1 },
        { { 182.9f, 0.0f }, 2, 2, 1 },
        { { 183.0f, 5.0f }, 2, 3, 0 },
        { { 210.0f, 64.0f }, 2, 3, 0 },
        { { 200.0f, 30.0f }, 6, 0, 0 },
        { { 5.0f, 30.0f }, 0, 6, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " from " << c.start);
        TKQAudioParameter bitDepth { 1, c.start };
        MenuRecordingControl control(&bitDepth, 1);
        click(control, c.at);
        EXPECT_EQ(plain(bitDepth), c.expected);
        EXPECT_EQ(control.menus.size(), c.menus);
        // A click in these cases either steps or opens the menu, so the menu count also says
        // whether a gesture and a flash are due. A click that opens the menu must leave no gesture
        // behind.
        const bool stepped = c.menus == 0;
        EXPECT_EQ(bitDepth.getGestureCount(pointer), stepped ? 1 : 0) << "a step holds its gesture until mouse up";
        EXPECT_EQ(control.getControlPainter()->animations[TKQControl::typedChoiceAnimation].getProgress(),
                  stepped ? 0.0f : 1.0f)
            << "a step starts its flash";
        release(control, c.at);
        EXPECT_EQ(bitDepth.getGestureCount(pointer), 0);
    }
}

TEST_F(IndexedControl, TwoChoiceControlsFlipByClickAndReturnOthersOpenTheMenu)
{
    struct Case
    {
        uint32_t index;
        juce::Point<float> at;
    };
    // Power: either half; Auto Blanking: inside its rounded value box and outside it.
    for (const Case& c : { Case { 0, { 27.0f, 20.0f } }, Case { 0, { 10.0f, 20.0f } }, Case { 3, { 140.0f, 30.0f } },
                           Case { 3, { 20.0f, 60.0f } } })
    {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.at.x);
        TKQAudioParameter parameter { static_cast<int32_t>(c.index), 1.0f };
        MenuRecordingControl control(&parameter, c.index);
        // With two choices the place of the click makes no difference: even the left side, which
        // would step down on an arrow control, turns 1 into 0.
        click(control, c.at);
        EXPECT_EQ(plain(parameter), 0.0f);
        release(control, c.at);
        EXPECT_TRUE(control.menus.empty());
    }

    for (uint32_t index : { 0u, 3u })
    {
        TKQAudioParameter parameter { static_cast<int32_t>(index), 1.0f };
        MenuRecordingControl control(&parameter, index);
        EXPECT_TRUE(control.keyDown(key(KeyPress::returnKey)));
        EXPECT_EQ(plain(parameter), 0.0f) << index;
        // The key's gesture stays open until the key comes up, as a click's does until mouse up.
        EXPECT_EQ(parameter.getGestureCount(keyboard), 1);
        EXPECT_TRUE(control.keyUp(key(KeyPress::returnKey)));
        EXPECT_EQ(parameter.getGestureCount(keyboard), 0);
        EXPECT_TRUE(control.menus.empty());
    }

    TKQAudioParameter bitDepth { 1, 2.0f };
    MenuRecordingControl control(&bitDepth, 1);
    EXPECT_TRUE(control.keyDown(key(KeyPress::returnKey)));
    // The repeated Return still counts as handled, although it neither opens a menu nor changes
    // the value.
    EXPECT_TRUE(control.keyDown(key(KeyPress::returnKey)));
    EXPECT_EQ(control.menus.size(), 1u) << "no second menu while one is open";
    EXPECT_EQ(plain(bitDepth), 2.0f);
    EXPECT_FALSE(control.keyUp(key(KeyPress::returnKey))) << "no gesture open: only arrows are handled";
    // Arrow releases are taken even with no gesture open, unlike that of Return just above.
    EXPECT_TRUE(control.keyUp(key(KeyPress::upKey)));
}

TEST_F(IndexedControl, UpAndLeftStepDownDownAndRightStepUp)
{
    const std::pair<int, float> cases[] = {
        { KeyPress::upKey, 1 }, { KeyPress::leftKey, 1 }, { KeyPress::downKey, 3 }, { KeyPress::rightKey, 3 }
    };
    for (const auto& [keyCode, expected] : cases)
    {
        TKQAudioParameter bitDepth { 1, 2.0f };
        TKQIndexedControl control(&bitDepth, 1);
        control.handleArrowKey(key(keyCode));
        EXPECT_EQ(plain(bitDepth), expected) << keyCode;
        EXPECT_EQ(bitDepth.getGestureCount(keyboard), 1);
        TKQControl::KeyRecord up = key(keyCode);
        // A press held for 100 ms, given as explicit times so that the release does not depend on
        // the clock.
        up.pressTimeMs = 1000;
        up.eventTimeMs = 1100;
        EXPECT_TRUE(control.keyUp(up));
        EXPECT_EQ(bitDepth.getGestureCount(keyboard), 0);
    }
}

TEST_F(IndexedControl, MenuRowsLeaveOutDisabledIndicesAndDisableRejectedValues)
{
    // Stands in for the parameter's own check of a value. The inner lambda copies the rejected
    // value, so it stays valid after the outer call; -1 rejects nothing, since no choice has that
    // value.
    const auto acceptAllBut = [](float rejected) { return [rejected](float v) { return v != rejected; }; };
    using Entry = TKQIndexedControl::ChoiceEntry;
    struct Case
    {
        const char* what;
        std::vector<bool> disabled;
        float maximum;
        int32_t current;
        float rejected;
        std::vector<Entry> expected;
    };
    // An entry holds the choice's index, whether it is enabled and whether it is ticked. The
    // disabled set removes a row without renumbering the others, while a rejected value keeps its
    // row and only greys it. A current value outside the rows, such as 5 with a maximum of 1.5,
    // ticks none.
    const Case cases[] = {
        { "all", {}, 2, 1, -1, { { 0, true, false }, { 1, true, true }, { 2, true, false } } },
        { "disabled index absent", { false, true, false }, 2, 0, -1, { { 0, true, true }, { 2, true, false } } },
        { "rejected value shown disabled", {}, 2, 0, 2, { { 0, true, true }, { 1, true, false }, { 2, false, false } } },
        { "a disabled index beyond the choices changes nothing", { false, false, false, true, true }, 2, 2, -1, { { 0, true, false }, { 1, true, false }, { 2, true, true } } },
        { "a fractional maximum ends below it", {}, 1.5f, 5, -1, { { 0, true, false }, { 1, true, false } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKQIndexedControl::choiceEntries(c.disabled, c.maximum, c.current, acceptAllBut(c.rejected)), c.expected)
            << c.what;
}

TEST_F(IndexedControl, ChoiceMenuShowsRecolouredDrawingsTickedAndSelected)
{
    TKQAudioParameter bitDepth { 1, 2.0f };
    // The parameter refuses this value, so its row must stay in the menu but be disabled; the
    // count of 7 further down confirms that nothing is left out.
    bitDepth.disabledValues = { 4.0f };
    TKQIndexedControl control(&bitDepth, 1);
    control.setLanguageAndTheme(4, 1); // French, light: drawings fall back to English when untranslated
    const juce::PopupMenu menu = control.buildChoiceMenu();
    int count = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next(); ++count)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        SCOPED_TRACE(count);
        // Item ids are the choice plus one, because a popup menu reports 0 when it is dismissed.
        // Choice 0 would otherwise look like a dismissal.
        EXPECT_EQ(item.itemID, count + 1);
        EXPECT_EQ(item.isTicked, count == 2);
        EXPECT_EQ(item.isEnabled, count != 4);
        auto* drawn = dynamic_cast<TKQDrawableCustomComponent*>(item.customComponent.get());
        // Stops here if the row has no drawing component, since the lines below use the pointer.
        ASSERT_NE(drawn, nullptr);
        // With a custom component JUCE leaves the choice to the component unless this is set, so
        // without it a click on the row would not pick the item.
        EXPECT_TRUE(drawn->isTriggeredAutomatically());
        EXPECT_EQ(drawn->item.itemID, item.itemID);
        EXPECT_EQ(drawn->item.isTicked, item.isTicked);
        for (const TKDrawingLayer& layer : drawn->drawings)
        {
            ASSERT_FALSE(layer.elements.empty());
            for (const TKDrawingElement& element : layer.elements)
                EXPECT_EQ(element.fillColour, 0xd9000000u) << "the light theme's primary text colour";
        }
    }
    EXPECT_EQ(count, 7);

    const juce::PopupMenu::Options options = control.choiceMenuOptions();
    EXPECT_EQ(options.getTargetComponent(), &control);
    EXPECT_EQ(options.getTargetScreenArea(), control.getMenuAnchor().getScreenBounds());
    // The same width as the menu anchor, so the menu is at least as wide as the area it opens
    // from.
    EXPECT_EQ(options.getMinimumWidth(), 100);
    EXPECT_EQ(options.getMaximumNumColumns(), 1);
    EXPECT_EQ(options.getStandardItemHeight(), 22);
    // Choice 2 has the id 3, so the menu opens with the current value highlighted.
    EXPECT_EQ(options.getInitiallySelectedItemId(), 3);

    TKQAudioParameter power { 0, 0.0f };
    TKQIndexedControl powerControl(&power, 0);
    const juce::PopupMenu texts = powerControl.buildChoiceMenu();
    std::vector<juce::String> labels;
    for (juce::PopupMenu::MenuItemIterator it(texts); it.next();)
    {
        EXPECT_EQ(it.getItem().customComponent, nullptr) << "power's menu shows texts";
        labels.push_back(it.getItem().text);
    }
    EXPECT_EQ(labels, (std::vector<juce::String> { "Off", "On" }));
}

TEST_F(IndexedControl, MenuResultSetsTheChoiceOrResetsOnAQuickDismissal)
{
    const juce::Time now = juce::Time::getCurrentTime();
    // A click stamped later than the callback always counts as recent, however slow the machine.
    const juce::Time recent = now + juce::RelativeTime::seconds(60);
    // Far enough back that a dismissal can never fall within the time that counts as quick.
    const juce::Time longAgo = now - juce::RelativeTime::seconds(60);
    struct Case
    {
        const char* what;
        int result;
        juce::Time clickTime;
        bool keyEntryOnDoubleClick;
        float expected;
    };
    // A result above 0 sets the choice one below it, so 4 gives 3 and 1 gives 0, whatever the
    // click time. A result of 0 resets to the default of 6 only if the click was recent and key
    // entry is not on double click; otherwise the value stays at 2.
    const Case cases[] = {
        { "a choice", 4, longAgo, false, 3 },
        { "a choice in double-click key entry", 1, recent, true, 0 },
        { "dismissed right after the click resets", 0, recent, false, 6 },
        { "dismissed later keeps the value", 0, longAgo, false, 2 },
        { "dismissed in double-click key entry keeps it", 0, recent, true, 2 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TKQAudioParameter bitDepth { 1, 2.0f };
        MenuRecordingControl control(&bitDepth, 1);
        control.setKeyEntryOnDoubleClick(c.keyEntryOnDoubleClick);
        // The time of this press is what the dismissal is later measured against. The point lies
        // between the strips, so the click opens the menu and leaves the value at 2.
        click(control, { 150.0f, 30.0f }, c.clickTime);
        release(control, { 150.0f, 30.0f });
        ASSERT_EQ(control.generations.size(), 1u);
        EXPECT_TRUE(control.isPopupOpen());
        // Plays the end of the menu with the number it was shown under.
        TKQIndexedControl::choiceMenuFinished(c.result, &control, control.generations[0]);
        EXPECT_EQ(plain(bitDepth), c.expected);
        EXPECT_EQ(bitDepth.getGestureCount(pointer), 0);
        EXPECT_EQ(control.getOpenMenus(), 0);
        EXPECT_FALSE(control.isPopupOpen());
    }
    // A menu's callback can come with no control left to act on; this call has to return without
    // touching one.
    TKQIndexedControl::choiceMenuFinished(3, nullptr, 1);
}

// A value change while the menu is open shows it again; the replaced menu's callback reports a
// dismissal within the reset window, and must not reset the parameter.
TEST_F(IndexedControl, ReplacedMenuNeverChangesTheParameter)
{
    TKQAudioParameter bitDepth { 1, 2.0f };
    MenuRecordingControl control(&bitDepth, 1);
    // Stamped ahead of the clock, so the dismissal below counts as quick and would reset the value
    // to 6 if it were taken for the current menu's.
    click(control, { 150.0f, 30.0f }, juce::Time::getCurrentTime() + juce::RelativeTime::seconds(60));
    release(control, { 150.0f, 30.0f });
    ASSERT_EQ(control.generations.size(), 1u);

    bitDepth.setValueNotifyingHost(1.0f / 6.0f); // automation while the menu is open
    // The control learns of the change only here, and shows the menu a second time because the
    // first still has the old choice ticked.
    poll(control, bitDepth);
    ASSERT_EQ(control.generations.size(), 2u) << "shown again so that the tick follows";
    // The first menu stays counted until its own callback arrives, so two are open for a while.
    EXPECT_EQ(control.getOpenMenus(), 2);
    int ticked = -1;
    for (juce::PopupMenu::MenuItemIterator it(control.menus.back()); it.next();)
        if (it.getItem().isTicked)
            ticked = it.getItem().itemID;
    // The value is now 1, which is the item with id 2.
    EXPECT_EQ(ticked, 2);

    TKQIndexedControl::choiceMenuFinished(0, &control, control.generations[0]);
    EXPECT_EQ(plain(bitDepth), 1.0f) << "the replaced menu's dismissal is no reset";
    // The late callback still lowers the count, though its result is ignored. If it did not, the
    // popup would seem open for good.
    EXPECT_EQ(control.getOpenMenus(), 1);
    EXPECT_TRUE(control.isPopupOpen());

    // The newest number is still valid, so this result counts: id 6 sets choice 5.
    TKQIndexedControl::choiceMenuFinished(6, &control, control.generations[1]);
    EXPECT_EQ(plain(bitDepth), 5.0f);
    EXPECT_EQ(control.getOpenMenus(), 0);
    EXPECT_FALSE(control.isPopupOpen());
}

TEST_F(IndexedControl, TooltipNamesTheChoiceOverTheValueArea)
{
    TKQAudioParameter bitDepth { 1, 2.0f };
    TKQIndexedControl control(&bitDepth, 1);
    const juce::Time t = juce::Time::getCurrentTime();
    control.mouseEnter(mouseAt(control, { 100, 30 }, t, {}));
    control.mouseMove(mouseAt(control, { 100, 30 }, t, {}));
    EXPECT_TRUE(control.isHoveringValue());
    EXPECT_EQ(control.getStoredTip(), "Bit Depth: 16 Bit");
    bitDepth.setValueNotifyingHost(4.0f / 6.0f);
    // No mouse event comes between the change and the poll, so the poll itself has to renew the
    // tip while the pointer rests on the value.
    poll(control, bitDepth);
    EXPECT_EQ(control.getStoredTip(), "Bit Depth: 24 Bit");
    // The value area ends at x 195, so this point is already outside although the pointer is still
    // over the control.
    control.mouseMove(mouseAt(control, { 195, 30 }, t, {}));
    EXPECT_EQ(control.getStoredTip(), "Bit Depth") << "the value area is half-open";
    control.mouseMove(mouseAt(control, { 150, 46.9f }, t, {}));
    EXPECT_EQ(control.getStoredTip(), "Bit Depth: 24 Bit");
    control.mouseExit(mouseAt(control, { 300, 30 }, t, {}));
    EXPECT_FALSE(control.isHoveringValue());
    EXPECT_EQ(control.getStoredTip(), "Bit Depth");
}

TEST_F(IndexedControl, ArrowHoverFollowsTheStrips)
{
    TKQAudioParameter bitDepth { 1, 2.0f };
    TKQIndexedControl control(&bitDepth, 1);
    auto& painter = *control.getControlPainter();
    auto& hoverAnimation = painter.animations[TKQControl::kindAnimation];
    const juce::Time t = juce::Time::getCurrentTime();
    // The states are 0 for neither strip, 1 for the left and 2 for the right. Going from 200 to
    // 190 stays on the right strip, and 183 tests its first point.
    const std::pair<float, int32_t> moves[] = { { 200, 2 }, { 190, 2 }, { 50, 1 }, { 150, 0 }, { 183, 2 } };
    for (const auto& [x, state] : moves)
    {
        const int32_t before = painter.arrowHover.load();
        control.mouseMove(mouseAt(control, { x, 30 }, t, {}));
        EXPECT_EQ(painter.arrowHover.load(), state) << x;
        // The animation has run out before each move, so a progress of 1 means that the move did
        // not restart it. This is what the step from 200 to 190 shows.
        EXPECT_EQ(hoverAnimation.getProgress(), before != state ? 0.0f : 1.0f) << x << ": a change starts the fade";
        // Runs the fade to its end so that the next move starts from rest. The limit of 100 frames
        // keeps a fade that never ends from hanging the test; the check after the loop reports it
        // instead.
        for (int frame = 0; frame < 100 && hoverAnimation.isRunning(); ++frame)
        {
            hoverAnimation.advance();
            control.updateAnimations(true);
        }
        EXPECT_FALSE(hoverAnimation.isRunning());
    }
    control.mouseExit(mouseAt(control, { 300, 30 }, t, {}));
    EXPECT_EQ(painter.arrowHover.load(), 0);
    // Leaving the control from the right strip is a change of state too, so it starts a fade like
    // any other.
    EXPECT_EQ(hoverAnimation.getProgress(), 0.0f);
}

// A record of another layout: a momentary Bit Depth returns to its default when released (unless
// Shift is held), takes no typed entry, and a choice in its disabled-index set has no menu item.
TEST_F(IndexedControl, MomentaryRecordReturnsToItsDefaultAndHiddenChoicesLeaveTheMenu)
{
    TKParamSpec record = paramDefinitions[1];
    record.valueMode = 1;
    // The set is looked up by choice, so choice 1 is the hidden one, whose menu item would have
    // the id 2.
    record.hiddenChoices = { false, true, false, false, false, false, false };
    const juce::Time pressed = juce::Time::getCurrentTime();
    struct Case
    {
        const char* what;
        juce::ModifierKeys releaseModifiers;
        int heldMs;
        float expected;
        bool flashed;
    };
    // All three cases start at 2 and step to 3 on the press. Releasing after 100 ms goes back to 6
    // without a flash and after 400 ms with one; Shift keeps 3 however long the press was.
    const Case cases[] = {
        { "quick release", {}, 100, 6, false },
        { "held release flashes", {}, 400, 6, true },
        { "Shift keeps the value", juce::ModifierKeys::shiftModifier, 400, 3, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TKQAudioParameter bitDepth { 1, 2.0f };
        MenuRecordingControl control(&bitDepth, 1, record);
        EXPECT_EQ(control.getOptions().entryMode, TKQEntryMode::none);
        click(control, { 200, 30 }, pressed);
        EXPECT_EQ(plain(bitDepth), 3.0f);
        auto& flash = control.getControlPainter()->animations[TKQControl::typedChoiceAnimation];
        // The press starts a flash of its own. It has to run out first, so that a progress of 0
        // after the release can only come from a new one.
        for (int frame = 0; frame < 60 && flash.isRunning(); ++frame)
        {
            flash.advance();
            control.updateAnimations(true);
        }
        const juce::Time released = pressed + juce::RelativeTime::milliseconds(c.heldMs);
        // Built by hand because the release needs a press time that differs from its own time: the
        // gap between the two is how long the button was held.
        control.mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 200, 30 },
                                         c.releaseModifiers, 1.0f, 0, 0, 0, 0, &control, &control, released,
                                         { 200, 30 }, pressed, 1, false));
        EXPECT_EQ(plain(bitDepth), c.expected);
        EXPECT_EQ(flash.getProgress() == 0.0f, c.flashed);
        EXPECT_EQ(bitDepth.getGestureCount(pointer), 0);
    }

    TKQAudioParameter bitDepth { 1, 2.0f };
    MenuRecordingControl control(&bitDepth, 1, record);
    // A key press follows the same rule as the mouse: it steps from 2 to 3 while held, and the
    // release brings back the default.
    control.handleArrowKey(key(KeyPress::downKey));
    EXPECT_EQ(plain(bitDepth), 3.0f);
    EXPECT_TRUE(control.keyUp(key(KeyPress::downKey)));
    EXPECT_EQ(plain(bitDepth), 6.0f) << "released key: back to the default";

    EXPECT_TRUE(control.keyDown(key(KeyPress::returnKey)));
    ASSERT_EQ(control.menus.size(), 1u);
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(control.menus[0]); it.next();)
        ids.push_back(it.getItem().itemID);
    // The id 2 is missing and the others keep theirs, so a result still leads to the right choice
    // when a row is hidden.
    EXPECT_EQ(ids, (std::vector<int> { 1, 3, 4, 5, 6, 7 }));
}
