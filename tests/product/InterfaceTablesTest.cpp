/*
 * Compares the product's interface tables (elements, layout rectangles, toolbar items and the HUD
 * spec) with literal copies, so a changed number in a table fails here until the expected row
 * changes too. Small helpers turn a failed lookup into its exception text, collect the item ids of
 * one container and test whether a rectangle lies in the sidebar. Other tests check relations
 * between the tables, such as a named button belonging to its toolbar. The tests only read the
 * tables and share no changing state, so they need no particular order.
 */
#include "product/ProductDefinition.h"
#include "product/TKToolbarItemId.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace
{
// The message is copied into the returned string, since what() points into an exception that ends
// with the handler. A call that throws nothing yields the fallback text, which then shows up in
// the failed comparison. Exceptions of other types pass through to the test.
template <typename Call>
std::string outOfRangeText(Call call)
{
    try
    {
        call();
    }
    catch (const std::out_of_range& e)
    {
        return e.what();
    }
    return "no std::out_of_range";
}

// Ids keep the table's iteration order. The callers compare with ascending lists, so order counts
// as well as membership.
std::vector<int> itemIdsIn(int container)
{
    std::vector<int> ids;
    for (const auto& [id, item] : toolbarItems)
        if (item.container == container)
            ids.push_back(id);
    return ids;
}

// Edges count as inside. With the sidebar at x 391 to 453 and y 0 to 312, a rectangle may touch
// those limits but not cross them.
bool insideSidebar(const TKRect& r)
{
    const TKRect& area = layoutRects.sidebarArea;
    return r.x >= area.x && r.x + r.width <= area.x + area.width && r.y >= area.y
           && r.y + r.height <= area.y + area.height;
}
} // namespace

TEST(InterfaceTables, ElementsHoldTheirNamesPlacesAndColours)
{
    struct Row
    {
        int id;
        const char* name;
        const char* identifier;
        TKRect bounds;
        TKThemeColours colours;
        int placement;
        int kind;
        bool hasMeter;
    };
    const TKThemeColours accent { { { 49.0f / 255.0f, 95.0f / 255.0f, 132.0f / 255.0f },
                                    { 145.0f / 255.0f, 183.0f / 255.0f, 214.0f / 255.0f } } };
    const TKThemeColours white { { { 1.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f } } };
    const Row rows[] = {
        { 0, "Bit Scope", "BitScope", { 211, 0, 180, 260 }, accent, 0, 2, true },
        { 1, "Auto Blanking", "AutoBlanking", { 191.5f, 199, 16, 16 }, accent, 0, 3, true },
        { 2, "Sidebar", "Sidebar", { 395, 69, 54, 54 }, white, 1, 0, false },
    };
    // The size check catches an extra element that the loop over the rows would never visit, and
    // it ends the test before at(0) could throw.
    ASSERT_EQ(uiElements.size(), 3u);
    // 0.19215687f is 49/255 as a decimal. The loop compares the same channel with the quotient in
    // accent, so both spellings must give the same float.
    EXPECT_EQ(uiElements.at(0).themeColours[0][0], 0.19215687f);
    for (const Row& row : rows)
    {
        const TKUIElementSpec& element = uiElementSpec(row.id);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(element.id, row.id);
        EXPECT_EQ(element.parameterIndex, 0);
        EXPECT_FALSE(element.parameterBound);
        EXPECT_STREQ(element.name, row.name);
        EXPECT_STREQ(element.identifier, row.identifier);
        EXPECT_STREQ(element.manualAnchor, "");
        EXPECT_EQ(element.bounds, row.bounds);
        EXPECT_EQ(element.hasMeter, row.hasMeter);
        EXPECT_EQ(element.themeColours, row.colours);
        EXPECT_FALSE(element.paneOnly);
        EXPECT_EQ(element.placement, row.placement);
        EXPECT_EQ(element.auxText, "");
        EXPECT_TRUE(element.parameters.empty());
        EXPECT_EQ(element.tabTarget, -1);
        EXPECT_TRUE(element.auxSettings.empty());
        EXPECT_EQ(element.kind, row.kind);
        EXPECT_TRUE(element.auxFlag);
    }
    // Ids 3 and -1 lie just outside the valid 0 to 2. The text, double space included, is libc++'s
    // wording for std::map, so another standard library would fail this comparison.
    EXPECT_EQ(outOfRangeText([] { uiElementSpec(3); }), "map::at:  key not found");
    EXPECT_EQ(outOfRangeText([] { uiElementSpec(-1); }), "map::at:  key not found");
}

TEST(InterfaceTables, OnlyTheCurveElementLiesInTheSidebar)
{
    // Bit Scope spans x 211 to 391: it ends where the sidebar begins, so it fails on its left
    // edge.
    EXPECT_FALSE(insideSidebar(uiElementSpec(0).bounds));
    EXPECT_FALSE(insideSidebar(uiElementSpec(1).bounds));
    EXPECT_TRUE(insideSidebar(uiElementSpec(2).bounds));
    // The options menu opens at the sidebar element's bottom-left corner.
    const TKRect& sidebar = uiElementSpec(2).bounds;
    EXPECT_EQ(sidebar.x, 395.0f);
    EXPECT_EQ(sidebar.y + sidebar.height, 123.0f);
}

TEST(InterfaceTables, LayoutRectanglesInIndexOrder)
{
    // The rectangles tile the window: the widths 391 + 62 give 453, where the zero-width advanced
    // pane starts, and the heights 260 + 30 + 22 give the sidebar's 312.
    const TKRect expected[] = { { 0, 0, 391, 260 }, { 453, 0, 0, 312 }, { 391, 0, 62, 312 }, { 0, 0, 391, 260 }, { 0, 260, 391, 30 }, { 0, 290, 391, 22 } };
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(layoutRects.at(i), expected[i]) << "area " << i;
    EXPECT_EQ(layoutRects.mainArea, expected[0]);
    EXPECT_EQ(layoutRects.advancedPaneArea, expected[1]);
    EXPECT_EQ(layoutRects.sidebarArea, expected[2]);
    EXPECT_EQ(layoutRects.presetArea, expected[3]);
    EXPECT_EQ(layoutRects.mainToolbarArea, expected[4]);
    EXPECT_EQ(layoutRects.bannerArea, expected[5]);
    EXPECT_THROW(layoutRects.at(6), std::out_of_range);
}

TEST(InterfaceTables, ToolbarItemsSitInTheirContainers)
{
    struct Row
    {
        int id;
        TKRect bounds;
        int glyphSize;
        int container;
    };
    // Ids do not follow screen order everywhere: item 16 at x 143 sits between 14 and 15, and item
    // 18 is left of 17.
    const Row rows[] = {
        { 2, { 395, 260, 54, 50 }, 46, 0 },
        { 3, { 391, 0, 62, 62 }, 62, 0 },
        { 4, { 5, 260, 25, 30 }, 13, 1 },
        { 5, { 30, 260, 25, 30 }, 13, 1 },
        { 6, { 60, 260, 25, 30 }, 15, 1 },
        { 7, { 85, 260, 217, 30 }, 13, 1 },
        { 8, { 302, 260, 25, 30 }, 15, 1 },
        { 9, { 331, 263, 21, 24 }, 15, 1 },
        { 10, { 352, 263, 14, 24 }, 15, 1 },
        { 11, { 366, 263, 21, 24 }, 15, 1 },
        { 12, { 86, 290, 19, 22 }, 14, 2 },
        { 13, { 105, 290, 19, 22 }, 14, 2 },
        { 14, { 124, 290, 19, 22 }, 14, 2 },
        { 15, { 162, 290, 19, 22 }, 14, 2 },
        { 16, { 143, 290, 19, 22 }, 14, 2 },
        { 17, { 363, 290, 24, 22 }, 14, 2 },
        { 18, { 339, 290, 24, 22 }, 14, 2 },
        { 19, { 181, 290, 19, 22 }, 14, 2 },
    };
    ASSERT_EQ(toolbarItems.size(), std::size(rows));
    for (const Row& row : rows)
    {
        const TKToolbarItemSpec& item = toolbarItemSpec(row.id);
        EXPECT_EQ(item.id, row.id);
        EXPECT_EQ(item.bounds, row.bounds) << "item " << row.id;
        EXPECT_EQ(item.glyphSize, row.glyphSize) << "item " << row.id;
        EXPECT_EQ(item.container, row.container) << "item " << row.id;
    }
    EXPECT_EQ(outOfRangeText([] { toolbarItemSpec(20); }), "map::at:  key not found");

    EXPECT_EQ(itemIdsIn(0), (std::vector<int> { OptionsMenu, CurrentSettings }));
    EXPECT_EQ(itemIdsIn(1), (std::vector<int> { 4, 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_EQ(itemIdsIn(2), (std::vector<int> { 12, 13, 14, 15, 16, 17, 18, 19 }));

    // Task buttons sit in the sidebar and subtract only its x.
    const TKRect& options = toolbarItemSpec(OptionsMenu).bounds;
    // 395 - 391 leaves 4.
    EXPECT_EQ(options.x - layoutRects.sidebarArea.x, 4.0f);
    EXPECT_EQ(options.y, 260.0f);
    EXPECT_EQ(toolbarItemSpec(CurrentSettings).bounds.x - layoutRects.sidebarArea.x, 0.0f);
}

// The editor finds its toolbar buttons by these names: each must be an item of the toolbar that builds it.
TEST(InterfaceTables, NamedToolbarItemsAreInTheirToolbars)
{
    namespace Item = TKToolbarItem;
    const std::pair<Item::Id, int> rows[] = {
        { Item::undo, 1 }, { Item::redo, 1 }, { Item::previousPreset, 1 }, { Item::presetBrowser, 1 },
        { Item::nextPreset, 1 }, { Item::slotA, 1 }, { Item::copyAB, 1 }, { Item::slotB, 1 },
        { Item::preferences, 2 }, { Item::diagnostics, 2 }, { Item::manual, 2 }, { Item::language, 2 },
        { Item::settingsLink, 2 }, { Item::zoomIn, 2 }, { Item::zoomOut, 2 }, { Item::midiLearn, 2 },
    };
    for (const auto& [id, container] : rows)
    {
        // Ends the test with the item's number before toolbarItemSpec would throw for a missing
        // id.
        ASSERT_EQ(toolbarItems.count(id), 1u) << "item " << id;
        EXPECT_EQ(toolbarItemSpec(id).container, container) << "item " << id;
    }
}

TEST(InterfaceTables, HUDSpecIsEmpty)
{
    EXPECT_EQ(hudSpec.bounds, TKRect {});
    EXPECT_TRUE(hudSpec.buttons.empty());
}
