// The choice menu as JUCE really shows it, in a window on a display (run under Xvfb by CTest; skipped
// without a display unless QVN_REQUIRE_DISPLAY is set).
#include "ui/controls/kinds/TKQIndexedControl.h"

#include "ui/render/BareXServer.h"
#include "base/MessageLoopPoll.h"
#include "product/ProductParamDefinitions.h"
#include "ui/sk/PixelCheck.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/TKQPopupMenuItems.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using juce::TKQAudioParameter;

namespace
{
class ChoiceMenuWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVN_REQUIRE_DISPLAY(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr);
        window.setBounds(100, 100, 260, 80);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        // A menu closes itself when no component of the process has the keyboard focus.
        window.setWantsKeyboardFocus(true);
        window.grabKeyboardFocus();
        ASSERT_TRUE(waitUntil([&] { return window.hasKeyboardFocus(true); }));
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        window.removeFromDesktop();
    }

    static void collectDrawnItems(juce::Component& component, std::vector<TKQDrawableCustomComponent*>& items)
    {
        if (auto* item = dynamic_cast<TKQDrawableCustomComponent*>(&component))
            items.push_back(item);
        for (juce::Component* child : component.getChildren())
            collectDrawnItems(*child, items);
    }

    // The drawn items of the menu windows now on the desktop, and the window holding them.
    static std::vector<TKQDrawableCustomComponent*> drawnItems(juce::Component** menuWindow = nullptr)
    {
        std::vector<TKQDrawableCustomComponent*> items;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            const size_t before = items.size();
            collectDrawnItems(*desktop.getComponent(i), items);
            if (items.size() != before && menuWindow != nullptr)
                *menuWindow = desktop.getComponent(i);
        }
        return items;
    }

    // A click in the middle opens the menu; stamped later than now, it counts as just made. True once
    // the bit depth's seven drawn choices show.
    static bool openByAClick(TKQIndexedControl& control)
    {
        const juce::Time clickTime = juce::Time::getCurrentTime() + juce::RelativeTime::seconds(60);
        const juce::Point<float> middle { 150, 30 };
        control.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), middle,
                                           juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &control, &control,
                                           clickTime, middle, clickTime, 1, false));
        return waitUntil([] { return drawnItems().size() == 7; });
    }

    static float plain(const TKQAudioParameter& parameter)
    {
        return parameter.getValue() * paramDefinitions[static_cast<size_t>(parameter.index)].maxValue;
    }

    WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI gui;
    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    juce::Component window;
};
} // namespace

// The menu lists the drawn choices in the text colour, the current one ticked and selected; a value
// change while it is open shows it again without the replaced menu touching the value; choosing an
// item sets it.
TEST_F(ChoiceMenuWindow, DrawnChoicesTickedSelectedAndReplacedWithoutAReset)
{
    TKQAudioParameter bitDepth { 1, 2.0f };
    TKQIndexedControl control(&bitDepth, 1);
    control.setLanguageAndTheme(static_cast<uint64_t>(2) << 32, 0);
    control.setBounds(0, 0, 211, 65);
    window.addAndMakeVisible(control);

    ASSERT_TRUE(openByAClick(control));
    EXPECT_TRUE(control.isPopupOpen());

    juce::Component* menuWindow = nullptr;
    std::vector<TKQDrawableCustomComponent*> items = drawnItems(&menuWindow);
    ASSERT_NE(menuWindow, nullptr);
    for (TKQDrawableCustomComponent* item : items)
    {
        SCOPED_TRACE(item->item.itemID);
        EXPECT_EQ(item->item.isTicked, item->item.itemID == 3);
        EXPECT_EQ(item->isItemHighlighted(), item->item.itemID == 3) << "the current choice is selected";
        EXPECT_EQ(item->drawings[0].elements.front().fillColour, 0xd9000000u);
    }

    // Automation moves the value: the menu is replaced and its tick follows.
    bitDepth.setValueNotifyingHost(4.0f / 6.0f);
    control.setNormalisedValue(bitDepth.getValue());
    ASSERT_TRUE(waitUntil([&] { return control.getOpenMenus() == 1 && drawnItems().size() == 7; }));
    EXPECT_EQ(plain(bitDepth), 4.0f) << "the replaced menu's dismissal did not reset the parameter";
    EXPECT_TRUE(control.isPopupOpen());
    for (TKQDrawableCustomComponent* item : drawnItems())
        EXPECT_EQ(item->item.isTicked, item->item.itemID == 5);

    // Choosing "8 Bit".
    for (TKQDrawableCustomComponent* item : drawnItems())
        if (item->item.itemID == 1)
            item->triggerMenuItem();
    ASSERT_TRUE(waitUntil([&] { return control.getOpenMenus() == 0; }));
    EXPECT_EQ(plain(bitDepth), 0.0f);
    EXPECT_FALSE(control.isPopupOpen());
    EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::pointerGesture), 0);
}

// The menu as the window shows it at 100 % and 200 % (the control inside a scaled editor) in both themes:
// a row of the standard item height per choice, the ticked choice highlighted over its whole row.
TEST_F(ChoiceMenuWindow, DrawnChoicesHaveStandardRowsAtBothScalesInBothThemes)
{
    struct Row
    {
        float scale;
        int theme;
        const char* golden;
    };
    const Row rows[] = {
        { 1.0f, 0, "choice_menu_light_100" },
        { 2.0f, 0, "choice_menu_light_200" },
        { 1.0f, 1, "choice_menu_dark_100" },
        { 2.0f, 1, "choice_menu_dark_200" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.golden);
        lookAndFeel->setDarkMode(row.theme);
        TKQAudioParameter bitDepth { 1, 2.0f };
        juce::Component scaled;
        scaled.setBounds(0, 0, 211, 65);
        scaled.setTransform(juce::AffineTransform::scale(row.scale));
        window.addAndMakeVisible(scaled);
        TKQIndexedControl control(&bitDepth, 1);
        control.setLanguageAndTheme(static_cast<uint64_t>(row.theme) << 32, 0);
        control.setBounds(0, 0, 211, 65);
        scaled.addAndMakeVisible(control);

        ASSERT_TRUE(openByAClick(control));
        juce::Component* menuWindow = nullptr;
        for (TKQDrawableCustomComponent* item : drawnItems(&menuWindow))
            EXPECT_EQ(item->getHeight(), 22) << "choice " << item->item.itemID - 1;
        ASSERT_NE(menuWindow, nullptr);

        const juce::Image snapshot = menuWindow->createComponentSnapshot(menuWindow->getLocalBounds(), false, row.scale);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < snapshot.getHeight(); ++y)
            for (int x = 0; x < snapshot.getWidth(); ++x)
                pixels.push_back(snapshot.getPixelAt(x, y).getPixelARGB().getNativeARGB());
        const std::string mismatch = compareWithGolden(pixels, snapshot.getWidth(), snapshot.getHeight(), row.golden);
        EXPECT_TRUE(mismatch.empty()) << mismatch;

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE(waitUntil([&] { return control.getOpenMenus() == 0; }));
        window.removeChildComponent(&scaled);
    }
    lookAndFeel->setDarkMode(0);
}

// A hosted item with a dismiss delay closes the menus that long after a click; a header stays.
TEST_F(ChoiceMenuWindow, HostedItemClosesTheMenuAfterItsDelay)
{
    juce::PopupMenu menu;
    TKQPopupMenu::addHeader(menu, "Diagnostics");
    auto hosted = std::make_unique<TKQPopupMenu::CustomComponent>(std::make_unique<juce::Component>());
    hosted->idealWidth = 120;
    hosted->idealHeight = 40;
    hosted->dismissDelayMs = 850;
    TKQPopupMenu::CustomComponent* item = hosted.get();
    menu.addCustomItem(1, std::move(hosted), nullptr, "panel");

    int result = -1;
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({ 120, 120, 10, 10 }),
                       [&result](int r) { result = r; });
    ASSERT_TRUE(waitUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return item->isShowing(); }));

    const double clicked = juce::Time::getMillisecondCounterHiRes();
    item->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {},
                                     juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, item, item,
                                     juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
    ASSERT_TRUE(waitUntil([&] { return result != -1; }));
    EXPECT_GE(juce::Time::getMillisecondCounterHiRes() - clicked, 850.0);
    EXPECT_EQ(result, 0) << "the click itself chose nothing";
}
