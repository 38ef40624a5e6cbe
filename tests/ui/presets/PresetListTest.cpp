#include "ui/presets/BrowserFixture.h"
#include "ui/controls/PointerEvents.h"

#include "ui/presets/TKQPresetComponent.h"
#include "ui/controls/widgets/TKQViewport.h"
#include "ui/sk/PixelCheck.h"
#include "ui/render/TKQLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
class PresetList : public BrowserFixture
{
protected:
    // A list laid out at width, as the view does it.
    std::shared_ptr<TKQPresetComponent> buildList(int width = 383)
    {
        auto list = std::make_shared<TKQPresetComponent>(controller);
        list->setSize(width, 0);
        list->updateLayout();
        return list;
    }

    TKQHeaderElement& userSection(TKQPresetComponent& list) { return *list.getHeaders()[0]; }
};

struct MenuRecorder : TKQSignals::Trackable
{
    void requested(unsigned int listIndex) { indices.push_back(listIndex); }
    std::vector<unsigned int> indices;
};

TKPresetRecord recordNamed(const char* name, const char* note)
{
    TKPresetRecord record;
    record.name = juce::String::fromUTF8(name);
    record.note = juce::String::fromUTF8(note);
    record.uuid = "x";
    return record;
}

// Paints a component's layer where it lies in the list (the render side's copy of its size set here).
void paintLayer(juce::TKQSkiaComponent& component, juce::Point<int> at, SkCanvas* canvas)
{
    component.scaffold->bounds = component.getBounds();
    canvas->save();
    canvas->translate(static_cast<float>(at.x), static_cast<float>(at.y));
    component.scaffold->loadPainter()->paint(canvas);
    canvas->restore();
}

// The section's row components that are visible.
int visibleRows(TKQHeaderElement& header)
{
    int visible = 0;
    for (auto* child : header.getChildren())
        visible += dynamic_cast<TKQPresetElement*>(child) != nullptr && child->isVisible() ? 1 : 0;
    return visible;
}

// The narrowest row width whose text width still holds the first line the row's text has in a 391-point
// row: that line then fills the text width to within a point.
int rowWidthFilledByFirstLine(const TKPresetRecord& record, uint32_t colour)
{
    const TKQRowLayout probe = TKQRowLayout::make(record, colour, TKQViewport::barThickness, 391);
    const auto& paragraph = *probe.paragraph->laidOut();
    const std::string line = paragraph.lineText(0);
    const std::string shown = line.substr(0, line.find_last_not_of(' ') + 1);
    const auto codePoints = unsigned(std::count_if(shown.begin(), shown.end(), [](char c) { return (uint8_t(c) & 0xc0) != 0x80; }));
    // The glyphs' own widths, wherever the line places them.
    float width = 0;
    for (const auto& box : paragraph.getRectsForRange(0, codePoints, skia::textlayout::RectHeightStyle::kTight,
                                                      skia::textlayout::RectWidthStyle::kTight))
        width += box.rect.width();
    return TKQRowLayout::textLeft + TKQViewport::barThickness + int(std::ceil(width));
}

void paintList(TKQPresetComponent& list, SkCanvas* canvas)
{
    for (const auto& header : list.getHeaders())
    {
        paintLayer(*header, header->getPosition(), canvas);
        for (const auto& row : header->getRows())
            if (row->isVisible())
                paintLayer(*row, header->getPosition() + row->getPosition(), canvas);
        paintLayer(header->getToggleButton(), header->getPosition(), canvas);
    }
}
} // namespace

// The row is as high as its text + 3: one line with or without a note, more lines when name and note
// wrap; the layout is kept for the same width while the size stays.
TEST_F(PresetList, RowHeightIsTheTextHeightPlusThreeAndGrowsWhenItWraps)
{
    start();
    TKQPresetElement plain(controller, recordNamed("Mine", ""), 0);
    TKQPresetElement noted(controller, recordNamed("Mine", "warm"), 1);
    TKQPresetElement wrapped(controller, recordNamed("A preset with a long name", "and a note that needs more lines"), 2);

    const int single = plain.heightForWidth(300);
    EXPECT_GT(single, 10);
    EXPECT_LT(single, 30);
    EXPECT_EQ(noted.heightForWidth(300), single);
    const int tall = wrapped.heightForWidth(140);
    EXPECT_GE(tall - 3, 2 * (single - 3) - 1);
    EXPECT_EQ(wrapped.getBounds(), juce::Rectangle<int>(0, 0, 140, tall));
    EXPECT_EQ(wrapped.heightForWidth(140), tall);
    EXPECT_EQ(wrapped.heightForWidth(1000), single);
}

// A name of one word wider than the row wraps between characters like any long text: the row grows by
// the lines and no line is wider than the text width (the row less the scroll bar and the star column).
TEST_F(PresetList, AOneWordNameWiderThanTheRowWrapsWithinIt)
{
    start();
    TKQPresetElement plain(controller, recordNamed("Mine", ""), 0);
    const std::string word(120, 'W');
    TKQPresetElement longWord(controller, recordNamed(word.c_str(), ""), 1);
    TKQPresetElement longWordNoted(controller, recordNamed(word.c_str(), "with a note"), 2);

    const int single = plain.heightForWidth(391);
    for (TKQPresetElement* row : { &longWord, &longWordNoted })
    {
        const int height = row->heightForWidth(391);
        EXPECT_GE(height - 3, 4 * (single - 3) - 1) << "120 W lay out on several lines";
        const auto paragraph = row->getPainter()->paragraph.load();
        ASSERT_NE(paragraph, nullptr);
        ASSERT_NE(paragraph->laidOut(), nullptr);
        EXPECT_LE(paragraph->laidOut()->getLongestLine(), 391.0f - 8.0f - TKQPresetElement::textLeft + 0.01f);
    }
}

// User sections come first; an open section is 20 + its rows + 2 high, a closed one 21, an open one
// without rows 22; the sections are stacked and the list is their sum.
TEST_F(PresetList, SectionsAreStackedUserFirstWithTheirHeights)
{
    start();
    ASSERT_EQ(controller->sections.size(), 3u);
    controller->sections[0].expanded = true;
    controller->sections[1].expanded = false;
    controller->sections[2].expanded = false;
    auto list = buildList();
    const auto& headers = list->getHeaders();

    EXPECT_FALSE(headers[0]->isFactorySection());
    EXPECT_TRUE(headers[1]->isFactorySection());
    int rows = 0;
    int rowY = 21;
    for (const auto& row : headers[0]->getRows())
    {
        EXPECT_EQ(row->getY(), rowY);
        EXPECT_EQ(row->getWidth(), 383);
        rowY += row->getHeight();
        rows += row->getHeight();
    }
    EXPECT_EQ(headers[0]->getBounds(), juce::Rectangle<int>(0, 0, 383, 20 + rows + 2));
    EXPECT_EQ(headers[1]->getBounds(), juce::Rectangle<int>(0, 20 + rows + 2, 383, 21));
    EXPECT_EQ(headers[2]->getBounds(), juce::Rectangle<int>(0, 20 + rows + 2 + 21, 383, 21));
    EXPECT_EQ(list->getHeight(), 20 + rows + 2 + 42);
    EXPECT_EQ(headers[0]->getDropMarker().getBounds(), juce::Rectangle<int>(0, 20, 383, rows + 2));
    EXPECT_TRUE(headers[2]->getPainter()->isLastSection.load());
    EXPECT_FALSE(headers[1]->getPainter()->isLastSection.load());

    TKQHeaderElement empty(controller, 0, false, 0, {});
    EXPECT_EQ(TKQPresetComponent::sectionHeight(empty, *controller, 383), 22);
    TKQHeaderElement unknown(controller, 7, true, 0, {});
    EXPECT_EQ(TKQPresetComponent::sectionHeight(unknown, *controller, 383), 21);
}

// Any press on a section toggles it (two presses leave it as it was) and relays the list; a preset made
// current in a closed section opens that section alone.
TEST_F(PresetList, HeadersOpenAndCloseAndFollowTheCurrentPreset)
{
    start();
    controller->sections[0].expanded = true;
    auto list = buildList();
    TKQHeaderElement& lofi = *list->getHeaders()[2];
    PointerEvents pointer(lofi);

    lofi.mouseDown(pointer.down(100, 10));
    EXPECT_TRUE(controller->sections[2].expanded);
    EXPECT_EQ(lofi.getToggleButton().getCurrentState(), 1u);
    EXPECT_EQ(visibleRows(lofi), 2);
    EXPECT_EQ(lofi.getHeight(), 20 + lofi.getRows()[0]->getHeight() + lofi.getRows()[1]->getHeight() + 2);
    lofi.mouseDown(pointer.down(100, 10));
    lofi.mouseDown(pointer.down(5, 5, 0, 1, true));
    EXPECT_TRUE(controller->sections[2].expanded);
    lofi.getToggleButton().clicked.emit(0, 0);
    EXPECT_FALSE(controller->sections[2].expanded);
    EXPECT_EQ(lofi.getHeight(), 21);
    EXPECT_EQ(visibleRows(lofi), 0);

    // Arrow down from the last user preset into the closed Mastering section.
    controller->loadPreset(indexOf("u-3"), TKQPresetController::undoableLoad, true);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(controller->currentPresetIndex, indexOf("f-1"));
    EXPECT_TRUE(controller->sections[1].expanded);
    EXPECT_FALSE(controller->sections[2].expanded);
    EXPECT_EQ(list->getHeaders()[1]->getHeight(), 20 + list->getHeaders()[1]->getRows()[0]->getHeight() * 2 + 2);
    EXPECT_EQ(list->getHeaders()[2]->getY(), list->getHeaders()[1]->getBottom());
}

// Arrows step through the whole list with any modifiers; at either end nothing happens and the key
// goes on; other keys are not taken.
TEST_F(PresetList, ArrowKeysStepThroughTheListInOrder)
{
    start();
    auto list = buildList();
    const unsigned int last = static_cast<unsigned int>(controller->presets.size() - 1);
    struct Case
    {
        unsigned int from;
        int key;
        int mods;
        bool consumed;
        unsigned int to;
    };
    const Case cases[] = {
        { 0, juce::KeyPress::upKey, 0, false, 0 },
        { 0, juce::KeyPress::leftKey, 0, false, 0 },
        { 0, juce::KeyPress::downKey, 0, true, 1 },
        { 1, juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, true, 2 },
        { 2, juce::KeyPress::upKey, juce::ModifierKeys::commandModifier, true, 1 },
        { 3, juce::KeyPress::leftKey, juce::ModifierKeys::altModifier, true, 2 },
        { last, juce::KeyPress::downKey, 0, false, last },
        { 1, juce::KeyPress::returnKey, 0, false, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
        controller->loadPreset(c.from, TKQPresetController::undoableLoad, true);
        EXPECT_EQ(list->keyPressed(juce::KeyPress(c.key, juce::ModifierKeys(c.mods), 0)), c.consumed);
        EXPECT_EQ(controller->currentPresetIndex, c.to);
    }
}

// Dragging the first user row below the second shows the line at the top of the third and, on
// release, moves the preset in the user file; a small drag shows nothing and moves nothing; a factory
// row loads but never drags; a popup click asks for the menu and loads nothing.
TEST_F(PresetList, RowsLoadDragAndAskForTheMenu)
{
    start();
    controller->sections[0].expanded = true;
    controller->sections[1].expanded = true;
    auto list = buildList();
    TKQHeaderElement& user = userSection(*list);
    MenuRecorder menus;
    user.menuRequested.connect(&MenuRecorder::requested, &menus);
    auto& rows = user.getRows();
    const int rowHeight = rows[0]->getHeight();
    auto& marker = user.getDropMarker();

    PointerEvents first(*rows[0]);
    rows[0]->mouseDown(first.down(50, 5));
    EXPECT_EQ(controller->currentPresetIndex, indexOf("u-1"));
    rows[0]->mouseDrag(first.drag(50, 5 + rowHeight / 2));
    EXPECT_TRUE(marker.dragging);
    EXPECT_FALSE(marker.painter->markerVisible.load());
    rows[0]->mouseDrag(first.drag(50, 5 + rowHeight / 2 + 1));
    EXPECT_TRUE(marker.painter->markerVisible.load());
    EXPECT_EQ(marker.painter->markerY.load(), rows[2]->getY() - marker.getY());
    rows[0]->mouseUp(first.up(50, 5 + rowHeight / 2 + 1, 0, true));
    EXPECT_FALSE(marker.dragging);
    EXPECT_FALSE(marker.isVisible());
    EXPECT_EQ(userOrder(), std::vector<std::string>({ "u-2", "u-1", "u-3" }));

    // The old list is still whole after the reload; drag its (old) third row a little: no move.
    PointerEvents third(*rows[2]);
    rows[2]->mouseDown(third.down(50, 5));
    rows[2]->mouseDrag(third.drag(50, 0));
    EXPECT_FALSE(marker.painter->markerVisible.load());
    rows[2]->mouseUp(third.up(50, 0, 0, true));
    EXPECT_EQ(userOrder(), std::vector<std::string>({ "u-2", "u-1", "u-3" }));

    TKQHeaderElement& mastering = *list->getHeaders()[1];
    PointerEvents factory(*mastering.getRows()[0]);
    mastering.getRows()[0]->mouseDown(factory.down(50, 5));
    mastering.getRows()[0]->mouseDrag(factory.drag(50, 40));
    EXPECT_EQ(controller->currentPresetIndex, indexOf("f-1"));
    EXPECT_FALSE(mastering.getDropMarker().dragging);
    mastering.getRows()[0]->mouseUp(factory.up(50, 40, 0, true));

    PointerEvents popup(*rows[1]);
    rows[1]->mouseDown(popup.down(50, 5, 0, 1, true));
    EXPECT_EQ(menus.indices, std::vector<unsigned int>({ rows[1]->getListIndex() }));
    EXPECT_EQ(controller->currentPresetIndex, indexOf("f-1"));
}

// Rows with the highlight and accent bar (current), the star (default) and a wrapped note; an open
// user section with its line under the header, closed factory sections, the last without a bottom
// line; in the light and the dark theme, also in a list built in the other theme and switched (titles,
// triangles and rows restyled in place).
TEST_F(PresetList, RowsAndHeadersGolden)
{
    start(R"({"TS3X": {"favorite": "u-2", "sections": [{"section": "User", "presets": [
        {"name": "Mine", "note": "warm and wide, for the master bus of long sessions", "uuid": "u-1", "values": {"1": 4}},
        {"name": "Second", "uuid": "u-2", "values": {"1": 3}},
        {"name": "Third", "uuid": "u-3", "values": {"1": 1}}]}]}})");
    auto lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    struct Case
    {
        int builtIn;
        int shownIn;
    };
    for (const Case c : { Case { 0, 0 }, Case { 1, 1 }, Case { 0, 1 }, Case { 1, 0 } })
    {
        SCOPED_TRACE("built in theme " + std::to_string(c.builtIn) + ", shown in " + std::to_string(c.shownIn));
        lookAndFeel->setDarkMode(c.builtIn);
        controller->loadPreset(indexOf("u-2"), TKQPresetController::undoableLoad, true);
        controller->sections[0].expanded = true;
        auto list = buildList(240);
        if (c.shownIn != c.builtIn)
        {
            lookAndFeel->setDarkMode(c.shownIn);
            list->sendLookAndFeelChange();
        }
        TestRaster raster(240, list->getHeight());
        const uint32_t panel = lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::panelColourId);
        raster.canvas()->clear(panel | 0xff000000u);
        paintList(*list, raster.canvas());
        EXPECT_GOLDEN(raster, c.shownIn == 1 ? "rows_and_headers_dark" : "rows_and_headers_light");
    }
    lookAndFeel->setDarkMode(0);
}

// A note far longer than the list shows at once fills the row's lines and ends in an ellipsis; the row
// after it follows at once.
TEST_F(PresetList, AHugeNoteFillsTheRowsLinesAndEndsInAnEllipsis)
{
    std::string note;
    while (note.size() < 200000)
        note += "a long note about where this preset came from and what it is for ";
    start(R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": "Mine", "note": ")"
          + note + R"(", "uuid": "u-1", "values": {"1": 4}},
        {"name": "Second", "note": "short", "uuid": "u-2", "values": {"1": 3}}]}]}})");
    auto lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    lookAndFeel->setDarkMode(0);
    controller->loadPreset(indexOf("u-2"), TKQPresetController::undoableLoad, true);
    controller->sections[0].expanded = true;
    auto list = buildList(391);
    const auto& rows = userSection(*list).getRows();
    EXPECT_LE(rows[0]->getHeight(), 236);
    TestRaster raster(391, list->getHeaders()[0]->getHeight());
    raster.canvas()->clear(lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::panelColourId) | 0xff000000u);
    paintList(*list, raster.canvas());
    EXPECT_GOLDEN(raster, "row_with_huge_note");
}

// Long notes and names of either direction wrap within the row at 100 % and 200 %, in the light and the
// dark theme: nothing of a row reaches the scroll bar's column (the list's last 8 points, which the
// viewport's bar covers and clips), also where a line breaks inside a right-to-left run and in a row just
// as wide as its first line (there a space ending a right-to-left line would push its glyphs under the bar).
TEST_F(PresetList, LongTextOfEitherDirectionWrapsWithinTheRow)
{
    const std::string latin = "a long note about where this preset came from, what it is for and when to reach for it";
    const std::string hebrew = "הערה ארוכה על המקור של ההגדרה הזאת, למה היא נועדה ומתי כדאי להשתמש בה במיקס";
    const std::string arabic = "ملاحظة طويلة عن مصدر هذا الإعداد المسبق وما الغرض منه ومتى يجب استخدامه في المزج";
    start(R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": "Short", "uuid": "u-0", "values": {"1": 4}},
        {"name": "Latin", "note": ")"
          + latin + R"(", "uuid": "u-1", "values": {"1": 4}},
        {"name": "Hebrew", "note": ")"
          + hebrew + R"(", "uuid": "u-2", "values": {"1": 4}},
        {"name": "Arabic", "note": ")"
          + arabic + R"(", "uuid": "u-3", "values": {"1": 4}},
        {"name": "הגדרה עם שם ארוך מאוד שממלא את השורה כולה ועוד", "note": ")"
          + hebrew + R"(", "uuid": "u-4", "values": {"1": 4}},
        {"name": "إعداد باسم طويل جدا يملأ السطر كله وأكثر من ذلك", "note": ")"
          + latin + R"(", "uuid": "u-5", "values": {"1": 4}}]}]}})");
    auto lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    struct Case
    {
        int darkMode;
        int scale;
        const char* golden;
    };
    for (const Case c : { Case { 0, 1, "long_text_both_directions_light_1x" }, Case { 1, 2, "long_text_both_directions_dark_2x" } })
    {
        SCOPED_TRACE(c.golden);
        lookAndFeel->setDarkMode(c.darkMode);
        controller->loadPreset(indexOf("u-0"), TKQPresetController::undoableLoad, true);
        controller->sections[0].expanded = true;
        auto list = buildList(391);
        TKQHeaderElement& section = userSection(*list);
        const uint32_t panel = lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::panelColourId) | 0xff000000u;
        TestRaster raster(391 * c.scale, section.getHeight() * c.scale);
        raster.canvas()->clear(panel);
        raster.canvas()->scale(float(c.scale), float(c.scale));
        paintList(*list, raster.canvas());

        const auto& rows = section.getRows();
        ASSERT_EQ(rows.size(), 6u);
        const int single = rows[0]->getHeight();
        for (size_t i = 1; i < rows.size(); ++i)
        {
            const juce::Rectangle<int> row = rows[i]->getBounds() + section.getPosition();
            EXPECT_GE(row.getHeight() - 3, 2 * (single - 3)) << rows[i]->getRecord().name << " wraps";
            int underTheBar = 0;
            for (int y = row.getY() * c.scale; y < row.getBottom() * c.scale; ++y)
                for (int x = (391 - TKQViewport::barThickness) * c.scale; x < 391 * c.scale; ++x)
                    underTheBar += raster.at(x, y) != panel ? 1 : 0;
            EXPECT_EQ(underTheBar, 0) << rows[i]->getRecord().name;
        }
        EXPECT_GOLDEN(raster, c.golden);

        for (size_t i = 1; i < rows.size(); ++i)
        {
            const TKPresetRecord& record = rows[i]->getRecord();
            SCOPED_TRACE(record.name);
            ASSERT_EQ(rows[i]->scrollBarWidth(), TKQViewport::barThickness);
            const int width = rowWidthFilledByFirstLine(record, rows[i]->textColour());
            TKQPresetElement row(controller, record, rows[i]->getListIndex());
            const int height = row.heightForWidth(width);
            ASSERT_GT(row.getLayout().paragraph->laidOut()->lineNumber(), 1u);
            TestRaster tight(width * c.scale, height * c.scale);
            tight.canvas()->clear(panel);
            tight.canvas()->scale(float(c.scale), float(c.scale));
            paintLayer(row, {}, tight.canvas());
            int underTheBar = 0;
            for (int y = 0; y < tight.height(); ++y)
                for (int x = (width - TKQViewport::barThickness) * c.scale; x < tight.width(); ++x)
                    underTheBar += tight.at(x, y) != panel ? 1 : 0;
            EXPECT_EQ(underTheBar, 0) << "in a row " << width << " wide";
        }
    }
    lookAndFeel->setDarkMode(0);
}

// Rows holding what text from elsewhere carries, light at 100 % and dark at 200 %: a note with each of the seven
// breaks, each starting a line and none drawn; Hebrew with a line and a paragraph separator; a name under a
// right-to-left override, whose note stays after it, left to right; a Hebrew name under a left-to-right override;
// a tab drawn as a space and other controls as nothing.
TEST_F(PresetList, BreaksOverridesAndControlsInRowsGoldens)
{
    start(R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": "Breaks", "note": "LF\nCR\rCR LF\r\nVT\u000bFF\fNEL\u0085LS\u2028PS\u2029end", "uuid": "u-1", "values": {"1": 4}},
        {"name": "\u05e9\u05dc\u05d5\u05dd\u2028\u05e2\u05d5\u05dc\u05dd", "note": "\u05d4\u05e2\u05e8\u05d4\u2029\u05d7\u05de\u05d4 3\u2028warm", "uuid": "u-2", "values": {"1": 4}},
        {"name": "\u202eoverride", "note": "note after the override", "uuid": "u-3", "values": {"1": 4}},
        {"name": "\u202d\u05e9\u05dc\u05d5\u05dd 12", "note": "note after the override", "uuid": "u-4", "values": {"1": 4}},
        {"name": "Cell A\tCell B", "note": "bell\u0007 escape\u001b and delete\u007f", "uuid": "u-5", "values": {"1": 4}}]}]}})");
    auto lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    struct Case
    {
        int darkMode;
        int scale;
        const char* golden;
    };
    for (const Case c : { Case { 0, 1, "rows_breaks_overrides_controls_light_1x" }, Case { 1, 2, "rows_breaks_overrides_controls_dark_2x" } })
    {
        SCOPED_TRACE(c.golden);
        lookAndFeel->setDarkMode(c.darkMode);
        controller->loadPreset(indexOf("u-5"), TKQPresetController::undoableLoad, true);
        controller->sections[0].expanded = true;
        auto list = buildList(391);
        TKQHeaderElement& section = userSection(*list);
        ASSERT_EQ(section.getRows().size(), 5u);
        TestRaster raster(391 * c.scale, (section.getBottom()) * c.scale);
        raster.canvas()->clear(lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::panelColourId) | 0xff000000u);
        raster.canvas()->scale(float(c.scale), float(c.scale));
        paintList(*list, raster.canvas());
        EXPECT_GOLDEN(raster, c.golden);
    }
    lookAndFeel->setDarkMode(0);
}

// Rows named and noted with emoji among Latin and Hebrew, the current one highlighted, light and dark, at
// 100 % and 200 %: every emoji in colour, the wrapped note's lines with them.
TEST_F(PresetList, EmojiInNamesAndNotesGoldens)
{
    const std::string names[] = { "Warm \U0001F600 Bus \u2764\uFE0F", "\u05e9\u05dc\u05d5\u05dd \U0001F44D\U0001F3FD" };
    const std::string notes[] = { "for the night \U0001F319 and the drums \U0001F941\U0001F941", "\U0001F1E9\U0001F1EA \u05dc\u05d9\u05dc\u05d4" };
    start(R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": ")" + names[0] + R"(", "note": ")" + notes[0] + R"(", "uuid": "u-1", "values": {"1": 4}},
        {"name": ")" + names[1] + R"(", "note": ")" + notes[1] + R"(", "uuid": "u-2", "values": {"1": 3}}]}]}})");
    auto lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    for (const int theme : { 0, 1 })
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE("theme " + std::to_string(theme) + ", scale " + std::to_string(scale));
            lookAndFeel->setDarkMode(theme);
            controller->loadPreset(indexOf("u-2"), TKQPresetController::undoableLoad, true);
            controller->sections[0].expanded = true;
            auto list = buildList(240);
            TestRaster raster(240 * scale, list->getHeight() * scale);
            raster.canvas()->clear(lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::panelColourId) | 0xff000000u);
            raster.canvas()->scale(float(scale), float(scale));
            paintList(*list, raster.canvas());
            EXPECT_GOLDEN(raster, std::string("rows_with_emoji_") + (theme == 1 ? "dark_" : "light_") + std::to_string(100 * scale));
        }
    lookAndFeel->setDarkMode(0);
}

// Sizing itself to its text keeps the row's layout; a size set from outside makes it lay out again.
TEST_F(PresetList, ARowKeepsItsLayoutThroughItsOwnResizeOnly)
{
    start();
    TKQPresetElement row(controller, recordNamed("Mine", "warm"), 0);
    const int height = row.heightForWidth(300);
    const auto laidOut = row.getPainter()->paragraph.load();
    ASSERT_NE(laidOut, nullptr);
    EXPECT_EQ(row.heightForWidth(300), height);
    EXPECT_EQ(row.getPainter()->paragraph.load(), laidOut);

    row.setSize(200, 10);
    EXPECT_EQ(row.heightForWidth(300), height);
    EXPECT_NE(row.getPainter()->paragraph.load(), laidOut);
}

// A row takes an earlier row's layout only for the same name and note, and only until it has its own;
// a width other than the earlier row's still lays the text out again.
TEST_F(PresetList, ARowTakesTheLayoutOfAnEarlierRowWithTheSameText)
{
    start();
    TKQPresetElement earlier(controller, recordNamed("Mine", "warm"), 0);
    const int height = earlier.heightForWidth(300);
    const auto laidOut = earlier.getPainter()->paragraph.load();

    struct Case
    {
        const char* name;
        const char* note;
        int width;
        bool reused;
    };
    const Case cases[] = {
        { "Mine", "warm", 300, true },
        { "Mine", "cold", 300, false },
        { "Yours", "warm", 300, false },
        { "Mine", "warm", 200, false },
    };
    for (const Case& c : cases)
    {
        TKQPresetElement row(controller, recordNamed(c.name, c.note), 0);
        row.adoptLayout(earlier);
        const int rowHeight = row.heightForWidth(c.width);
        EXPECT_EQ(row.getPainter()->paragraph.load() == laidOut, c.reused) << c.name << " " << c.note << " " << c.width;
        if (c.reused)
        {
            EXPECT_EQ(rowHeight, height);
        }
    }

    TKQPresetElement laidOutAlready(controller, recordNamed("Mine", "warm"), 0);
    laidOutAlready.heightForWidth(300);
    const auto own = laidOutAlready.getPainter()->paragraph.load();
    laidOutAlready.adoptLayout(earlier);
    EXPECT_EQ(laidOutAlready.getPainter()->paragraph.load(), own);

    TKQPresetElement neverLaidOut(controller, recordNamed("Mine", "warm"), 0);
    TKQPresetElement follower(controller, recordNamed("Mine", "warm"), 0);
    follower.adoptLayout(neverLaidOut);
    follower.heightForWidth(300);
    EXPECT_NE(follower.getPainter()->paragraph.load(), nullptr);
}
