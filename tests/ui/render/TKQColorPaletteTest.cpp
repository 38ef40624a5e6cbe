/*
 * Follows a colour id from the sorted table that stores it, through a component's scaffold, to the
 * shared look and feel that answers when the component has no entry. The scaffold tests load the
 * palette pointer before and after a change to tell an edit in place from a replacement. The look
 * and feel tests cover its shared ownership and the switch between light and dark values. The last
 * test checks how focus ring data compares.
 */
#include "ui/render/TKQColorPalette.h"
#include "ui/render/TKQFocusRing.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/TKQSkiaComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(TKQColorPalette, SortedLookupAndDuplicateIdsTakeTheLastColour)
{
    const TKQColorPalette palette({ { 7, 0xff000007 }, { 3, 0xff000003 }, { 7, 0xff000077 }, { 5, 0xff000005 } });
    uint32_t c = 0;
    ASSERT_TRUE(palette.find(7, c));
    EXPECT_EQ(c, 0xff000077u);
    ASSERT_TRUE(palette.find(3, c));
    EXPECT_EQ(c, 0xff000003u);
    // 4 lies between the stored 3 and 5, so a search that settled for a neighbouring entry would
    // fail here.
    EXPECT_FALSE(palette.find(4, c));
    const auto entries = palette.getEntries();
    // Sorting gives 3, 5, 7, 7: the duplicate stays in the table, and the first 7, at index 2,
    // already holds the colour given last.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].first, 3);
    EXPECT_EQ(entries[2].first, 7);
    EXPECT_EQ(entries[2].second, 0xff000077u);
}

struct ScaffoldPalette : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};

// Component palette first, then the look and feel's, then 0.
TEST_F(ScaffoldPalette, FindColourChain)
{
    juce::TKQSkiaComponent::Scaffold scaffold;
    EXPECT_EQ(scaffold.findColour(juce::TKQLookAndFeel::panelColourId), 0xfff2f2f2u);
    EXPECT_EQ(scaffold.findColour(0x7fffffff), 0u);
    scaffold.setColour(juce::TKQLookAndFeel::panelColourId, 0xff123456);
    EXPECT_EQ(scaffold.findColour(juce::TKQLookAndFeel::panelColourId), 0xff123456u);
}

// A known id changes in place; a new id makes a new palette, and a reader of the old one keeps it.
TEST_F(ScaffoldPalette, SetColourInPlaceOrByANewPalette)
{
    juce::TKQSkiaComponent::Scaffold scaffold;
    scaffold.setColour(1, 0xff000001);
    const auto first = scaffold.palette.load();
    scaffold.setColour(1, 0xff000011);
    EXPECT_EQ(scaffold.palette.load(), first);
    EXPECT_EQ(scaffold.findColour(1), 0xff000011u);
    scaffold.setColour(2, 0xff000002);
    const auto second = scaffold.palette.load();
    EXPECT_NE(second, first);
    uint32_t c = 0;
    // The palette loaded earlier must not gain id 2, while its replacement has to carry id 1 over
    // with the changed colour 0xff000011.
    EXPECT_FALSE(first->find(2, c));
    EXPECT_TRUE(first->find(1, c));
    EXPECT_EQ(scaffold.findColour(1), 0xff000011u);
    EXPECT_EQ(scaffold.findColour(2), 0xff000002u);
}

TEST_F(ScaffoldPalette, SharedLookAndFeelLivesWithItsHolders)
{
    std::weak_ptr<juce::TKQLookAndFeel> weak;
    {
        // These two pointers are the only owners in the test, so the weak pointer expires at the
        // end of the scope unless something else keeps the instance alive.
        const auto a = juce::TKQLookAndFeel::getSharedInstance();
        const auto b = juce::TKQLookAndFeel::getSharedInstance();
        EXPECT_EQ(a, b);
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), a.get());
        EXPECT_EQ(a->themeMode.load(), 2);
        EXPECT_EQ(a->scalePercent.load(), 100);
        weak = a;
    }
    EXPECT_TRUE(weak.expired());
    // JUCE's default was reset before the last holder let go.
    EXPECT_EQ(dynamic_cast<juce::TKQLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F(ScaffoldPalette, DarkModeReplacesThemedColoursOnly)
{
    const auto lf = juce::TKQLookAndFeel::getSharedInstance();
    struct Case
    {
        int32_t id;
        uint32_t light;
        uint32_t dark;
    };
    // The first four rows differ between the themes; the last two hold equal values and show that
    // a switch leaves such colours alone.
    const Case cases[] = { { juce::TKQLookAndFeel::primaryTextColourId, 0xd9000000, 0xd9ffffff },
                           { juce::TKQLookAndFeel::accentColourId, 0x8c99d2ff, 0x8c60b8ff },
                           { juce::PopupMenu::highlightedBackgroundColourId, 0x4c3388ff, 0xa6408fff },
                           { juce::ScrollBar::thumbColourId, 0xff737373, 0xffa6a6a6 },
                           { juce::TKQLookAndFeel::modalSurfaceColourId, 0xff264864, 0xff264864 },
                           { juce::TextEditor::highlightColourId, 0x6642a1c7, 0x6642a1c7 } };
    // No mode has been set yet, so this loop also expects a new instance to start with the light
    // colours.
    for (const Case& c : cases)
        EXPECT_EQ(lf->findPaletteColour(c.id), c.light) << std::hex << c.id;
    lf->setDarkMode(1);
    for (const Case& c : cases)
    {
        EXPECT_EQ(lf->findPaletteColour(c.id), c.dark) << std::hex << c.id;
        // JUCE's own lookup has to agree with the palette after a switch, or widgets that ask
        // through findColour would keep the light colours.
        EXPECT_EQ(lf->findColour(c.id).getARGB(), c.dark) << std::hex << c.id;
    }
    lf->setDarkMode(0);
    for (const Case& c : cases)
        EXPECT_EQ(lf->findPaletteColour(c.id), c.light) << std::hex << c.id;
}

TEST(TKQFocusRingData, FieldByFieldEquality)
{
    const juce::TKQFocusRing::Data a;
    juce::TKQFocusRing::Data b;
    EXPECT_EQ(a, b);
    b.blue = 0.5f;
    EXPECT_NE(a, b);
    // Copying a back clears the changed blue, which leaves the transform as the only difference.
    b = a;
    b.transform = juce::AffineTransform::translation(1, 0);
    EXPECT_NE(a, b);
    juce::TKQFocusRing::Data nan;
    // NaN is unequal to itself as a float, so data holding one differs even from itself; a
    // bytewise comparison would find it equal.
    nan.cornerRadius = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(nan, nan);
}
}
