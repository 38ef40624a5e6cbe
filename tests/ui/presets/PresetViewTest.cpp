#include "ui/presets/BrowserFixture.h"
#include "ui/controls/PointerEvents.h"

#include "ui/presets/TKQPresetView.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/presets/TKQRowText.h"
#include "ui/render/TKQPopupMenuItems.h"
#include "ui/text/TKQBoundedText.h"

#include "base/DamagedFileCopies.h"
#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace
{
struct Requests : TKQSignals::Trackable
{
    void closed() { ++closes; }
    void modal(TKQModalSettings settings) { forms.push_back(settings); }
    void menuOpen(bool open) { menuStates.push_back(open); }
    int closes = 0;
    std::vector<TKQModalSettings> forms;
    std::vector<bool> menuStates;
};

class PresetView : public BrowserFixture
{
protected:
    // The view at the editor's size, shown (which reloads) and rebuilt as the next loop turn would.
    void openView()
    {
        view = std::make_unique<TKQPresetView>(controller);
        view->closeRequested.connect(&Requests::closed, &requests);
        view->modalRequested.connect(&Requests::modal, &requests);
        view->popupMenuOpenChanged.connect(&Requests::menuOpen, &requests);
        view->setBounds(0, 0, 391, 260);
        view->setVisible(true);
        EXPECT_TRUE(view->isUpdatePending());
        view->handleUpdateNowIfNeeded();
    }

    std::unique_ptr<TKQPresetView> view;
    Requests requests;
};

// (item id, text) of a menu, the header (our own, which wraps its title) as id -1.
std::vector<std::pair<int, std::string>> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, std::string>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        const bool header = dynamic_cast<TKQPopupMenu::Header*>(item.customComponent.get()) != nullptr;
        items.emplace_back(header ? -1 : item.itemID, item.text.toStdString());
    }
    return items;
}

// A form request; one that addresses a preset names its uuid and list index.
TKQModalSettings form(int kind, std::optional<std::string> uuid = std::nullopt, int listIndex = 0)
{
    TKQModalSettings settings;
    settings.closable = true;
    settings.values[0] = kind;
    if (uuid)
    {
        settings.values[3] = juce::String(*uuid);
        settings.values[5] = listIndex;
    }
    return settings;
}
} // namespace

// The title band's buttons sit at (2, 2), (26, 2) and (w - 22, 2); the list starts below the band's
// middle and the view starts hidden.
TEST_F(PresetView, BandButtonsAndViewportAreLaidOut)
{
    start();
    TKQPresetView hidden(controller);
    EXPECT_FALSE(hidden.isVisible());
    openView();
    EXPECT_EQ(view->getButtons()[0].button->getBounds(), juce::Rectangle<int>(2, 2, 20, 20));
    EXPECT_EQ(view->getButtons()[1].button->getBounds(), juce::Rectangle<int>(26, 2, 20, 20));
    EXPECT_EQ(view->getButtons()[2].button->getBounds(), juce::Rectangle<int>(369, 2, 20, 20));
    EXPECT_EQ(view->getViewport().getBounds(), juce::Rectangle<int>(0, 24, 391, 236));
    EXPECT_EQ(view->getPresetList()->getWidth(), 391);
    EXPECT_TRUE(view->getPresetList()->getWantsKeyboardFocus());
}

// The keys with a user and with a factory preset current: Escape closes, n asks for the Save form, f
// makes the recorded preset the default; e, u, Delete and Backspace ask for a form only for a user preset.
TEST_F(PresetView, KeysRequestFormsForUserPresetsOnly)
{
    start();
    openView();
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    const juce::KeyPress deleteKey(juce::KeyPress::deleteKey);
    const juce::KeyPress backspace(juce::KeyPress::backspaceKey);
    auto text = [](char c) { return juce::KeyPress(c, juce::ModifierKeys(), c); };
    struct Case
    {
        const char* current;
        juce::KeyPress key;
        bool handled;
        std::optional<TKQModalSettings> request;
        int closes;
    };
    const Case cases[] = {
        { "u-3", escape, true, std::nullopt, 1 },
        { "u-3", text('n'), true, form(0, std::nullopt), 0 },
        { "u-3", juce::KeyPress('N', juce::ModifierKeys::shiftModifier, 'N'), false, std::nullopt, 0 },
        { "u-3", text('e'), true, form(2, "u-3", 2), 0 },
        { "u-3", text('u'), true, form(1, "u-3", 2), 0 },
        { "u-3", deleteKey, true, form(3, "u-3", 2), 0 },
        { "u-3", backspace, true, form(3, "u-3", 2), 0 },
        { "u-3", text('x'), false, std::nullopt, 0 },
        { "f-2", text('e'), false, std::nullopt, 0 },
        { "f-2", backspace, false, std::nullopt, 0 },
        { "f-2", escape, true, std::nullopt, 1 },
        { "f-2", text('n'), true, form(0, std::nullopt), 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << " " << c.key.getTextDescription());
        controller->loadPreset(indexOf(c.current), TKQPresetController::undoableLoad, true);
        requests.closes = 0;
        requests.forms.clear();
        EXPECT_EQ(view->keyPressed(c.key), c.handled);
        EXPECT_EQ(requests.closes, c.closes);
        ASSERT_EQ(requests.forms.size(), c.request ? 1u : 0u);
        if (c.request)
        {
            EXPECT_EQ(requests.forms[0], *c.request);
        }
    }

    controller->loadPreset(indexOf("f-2"), TKQPresetController::undoableLoad, true);
    EXPECT_TRUE(view->keyPressed(text('f')));
    EXPECT_EQ(controller->defaultPresetIndex, indexOf("f-2"));
}

// The menu names the preset in curly quotes, the name isolated; a factory preset offers Make Default only, a user preset
// also Edit, Update and Delete. Choices become requests for the chosen uuid; a dismissed menu only
// reports that it closed.
TEST_F(PresetView, PresetMenuOffersItemsBySourceAndActsOnTheChoice)
{
    start();
    openView();
    using Items = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(itemsOf(view->buildPresetMenu(indexOf("f-2"))),
              Items({ { -1, "\xe2\x80\x9c\xe2\x81\xa8"
                           "16 Bit\xe2\x81\xa9\xe2\x80\x9d" },
                      { 1, "Make Default" } }));
    EXPECT_EQ(itemsOf(view->buildPresetMenu(indexOf("u-1"))),
              Items({ { -1, "\xe2\x80\x9c\xe2\x81\xa8Mine\xe2\x81\xa9\xe2\x80\x9d" }, { 1, "Make Default" }, { 2, "Edit" }, { 3, "Update" }, { 4, "Delete" } }));

    TKQPresetView::presetMenuFinished(0, view.get(), 0, "u-1");
    TKQPresetView::presetMenuFinished(3, view.get(), 0, "u-1");
    TKQPresetView::presetMenuFinished(4, view.get(), 2, "u-3");
    TKQPresetView::presetMenuFinished(1, view.get(), 2, "u-3");
    TKQPresetView::presetMenuFinished(3, nullptr, 0, "u-1");
    EXPECT_EQ(requests.menuStates, std::vector<bool>({ false, false, false, false }));
    EXPECT_EQ(requests.forms, std::vector<TKQModalSettings>({ form(1, "u-1", 0), form(3, "u-3", 2) }));
    EXPECT_EQ(controller->defaultPresetIndex, indexOf("u-3"));
}

// The menu's title is our own header: a name of one long word wraps onto more lines instead of making
// the menu as wide as the word (the text is laid out for 300 points, the item adds 34).
TEST_F(PresetView, AOneWordNameWrapsInTheMenuTitleWithinASaneWidth)
{
    const std::string word(90, 'W');
    start(R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": "Mine", "uuid": "u-1", "values": {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}},
        {"name": ")" + word + R"(", "uuid": "u-2", "values": {"0": 1, "1": 3, "2": 1, "3": 1, "4": 1}}]}]}})");
    openView();
    const auto titleSize = [&](const char* uuid) {
        const juce::PopupMenu menu = view->buildPresetMenu(indexOf(uuid));
        juce::PopupMenu::MenuItemIterator it(menu);
        EXPECT_TRUE(it.next());
        auto* header = dynamic_cast<TKQPopupMenu::Header*>(it.getItem().customComponent.get());
        juce::Point<int> size;
        if (header == nullptr)
            return size;
        header->setLookAndFeel(juce::TKQLookAndFeel::getSharedInstance().get());
        header->getIdealSize(size.x, size.y);
        header->setLookAndFeel(nullptr);
        return size;
    };
    const juce::Point<int> shortTitle = titleSize("u-1");
    const juce::Point<int> longTitle = titleSize("u-2");
    EXPECT_LE(longTitle.x, 334);
    EXPECT_GT(longTitle.x, shortTitle.x);
    EXPECT_GE(longTitle.y - 7, 3 * (shortTitle.y - 7) - 1) << "90 W wrap onto several lines";
}

// A name of a million characters is cut like a row's text: its start, "…" and the closing quote, on at
// most as many lines as a row shows.
TEST_F(PresetView, AMillionCharacterNameIsCutInTheMenuTitleLikeARow)
{
    std::string name;
    while (name.size() < 1000000)
        name += "lorem ipsum ";
    start(R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": ")" + name + R"(", "uuid": "u-1", "values": {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}}]}]}})");
    openView();
    const juce::PopupMenu menu = view->buildPresetMenu(indexOf("u-1"));
    juce::PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next());
    auto* header = dynamic_cast<TKQPopupMenu::Header*>(it.getItem().customComponent.get());
    ASSERT_NE(header, nullptr);
    const std::string title = it.getItem().text.toStdString();
    EXPECT_EQ(title.rfind("\xe2\x80\x9c\xe2\x81\xa8lorem ipsum", 0), 0u); // the name isolated
    EXPECT_EQ(title.substr(title.size() - 9), "\xe2\x81\xa9\xe2\x80\xa6\xe2\x80\x9d");
    EXPECT_LE(title.size(), TKQBoundedText::maxNameBytes + 15);

    auto lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    const TKQParagraph& laidOut = lookAndFeel->menuCache.get(
        title, TKQTextStyle(TKQFontKind::textBold, 0xffffffff, TKQTextAlign::left, 0xff111111, 0, 14.0f));
    EXPECT_LE(laidOut.laidOut()->lineNumber(), TKQRowText::maxLines);
}

// What needs a missing preset does nothing: a menu for an unknown uuid, the gear without a current
// preset, Make Default and "f" for a recorded preset that is gone; none of it throws out of a handler.
TEST_F(PresetView, MissingPresetsMakeCommandsNoOps)
{
    start();
    openView();
    view->showPresetMenu(QVNChecked<unsigned int>(99));
    EXPECT_TRUE(requests.menuStates.empty());
    EXPECT_THROW(TKQPresetView::makeDefault(*controller, 0, "gone"), std::runtime_error);
    const unsigned int defaultBefore = controller->defaultPresetIndex;
    TKQPresetView::presetMenuFinished(1, view.get(), 0, "gone");
    EXPECT_EQ(requests.menuStates, std::vector<bool>({ false }));
    requests.menuStates.clear();
    processor->pluginState.setLastPresetRecorded("gone");
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('f', juce::ModifierKeys(), 'f')));
    EXPECT_EQ(controller->defaultPresetIndex, defaultBefore);

    folders.writeUser("");
    folders.writeFactory("");
    controller->reloadPresets();
    view->handleUpdateNowIfNeeded();
    EXPECT_TRUE(view->getPresetList()->getHeaders().empty()) << controller->sections.size() << " " << controller->presets.size();
    view->getButtons()[1].button->clicked.emit(0, 1);
    EXPECT_TRUE(requests.menuStates.empty());
    for (const juce::KeyPress& key : { juce::KeyPress('e', juce::ModifierKeys(), 'e'), juce::KeyPress(juce::KeyPress::backspaceKey) })
        EXPECT_FALSE(view->keyPressed(key));
    EXPECT_FALSE(view->getPresetList()->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
}

// The current row scrolls into view with the least movement: its bottom to the view's bottom when it
// was below, its top to the view's top when above; a row already visible leaves the list alone.
TEST_F(PresetView, CurrentRowScrollsIntoViewWithTheLeastMovement)
{
    std::string user = R"({"TS3X": {"sections": [{"section": "Many", "presets": [)";
    for (int i = 0; i < 30; ++i)
        user += std::string(i ? "," : "") + R"({"name": "Preset )" + std::to_string(i) + R"(", "uuid": "m-)"
                + std::to_string(i) + R"(", "values": {"1": 2}})";
    user += "]}]}}";
    start(user, "");
    controller->loadPreset(0, TKQPresetController::undoableLoad, true);
    openView();
    TKQViewport& viewport = view->getViewport();
    EXPECT_EQ(viewport.getViewArea().getY(), 0);
    EXPECT_TRUE(viewport.getVerticalScrollBar().isVisible());

    const TKQHeaderElement& section = *view->getPresetList()->getHeaders()[0];
    controller->loadPreset(25, TKQPresetController::undoableLoad, true);
    const juce::Rectangle<int> area = viewport.getViewArea();
    EXPECT_EQ(area.getBottom(), section.getRowBounds(25).getBottom());
    EXPECT_EQ(area.getHeight(), 236);
    ASSERT_NE(section.findShownRow(25), nullptr);
    EXPECT_EQ(section.findShownRow(25)->getBounds(), section.getRowBounds(25));

    controller->loadPreset(24, TKQPresetController::undoableLoad, true); // visible: no movement
    EXPECT_EQ(viewport.getViewArea(), area);
    controller->loadPreset(2, TKQPresetController::undoableLoad, true);
    EXPECT_EQ(viewport.getViewArea().getY(), section.getRowBounds(2).getY());
}

// A reload (here after a drag in the user section) schedules one rebuild for the next loop turn: the
// handler's list lives on until then, and the new list keeps the open sections.
TEST_F(PresetView, RebuildWaitsUntilTheHandlerReturned)
{
    start();
    openView();
    const auto oldList = view->getPresetList();
    TKQHeaderElement& user = *oldList->getHeaders()[0];
    ASSERT_TRUE(controller->sections[0].expanded);
    const auto& rows = user.getRows();
    PointerEvents pointer(*rows[0]);
    rows[0]->mouseDown(pointer.down(50, 5));
    rows[0]->mouseDrag(pointer.drag(50, 5 + rows[0]->getHeight() * 3 / 2));
    rows[0]->mouseUp(pointer.up(50, 5 + rows[0]->getHeight() * 3 / 2, 0, true));
    EXPECT_EQ(userOrder(), std::vector<std::string>({ "u-2", "u-1", "u-3" }));
    EXPECT_EQ(view->getPresetList(), oldList);
    EXPECT_TRUE(view->isUpdatePending());

    view->handleUpdateNowIfNeeded();
    EXPECT_NE(view->getPresetList(), oldList);
    const auto& newRows = view->getPresetList()->getHeaders()[0]->getRows();
    EXPECT_EQ(newRows[0]->getRecord().uuid, "u-2");
    EXPECT_TRUE(newRows[0]->isVisible());
    EXPECT_EQ(view->getViewport().getViewedComponent(), view->getPresetList());
}

// The list rebuilt after a reload lays out only the rows whose text changed; the others keep their
// layouts and heights.
TEST_F(PresetView, ARebuiltListLaysOutOnlyTheRowsThatChanged)
{
    start();
    openView();
    const auto& oldRows = view->getPresetList()->getHeaders()[0]->getRows();
    std::map<juce::String, std::pair<std::shared_ptr<const TKQParagraph>, int>> before;
    for (const auto& row : oldRows)
        before[row->getRecord().uuid] = { row->getPainter()->paragraph.load(), row->getHeight() };

    std::string edited = userText;
    edited.replace(edited.find("\"warm\""), 6, "\"a much longer note that wraps onto a second line of the list\"");
    folders.writeUser(edited);
    controller->reloadPresets();
    view->handleUpdateNowIfNeeded();

    for (const auto& row : view->getPresetList()->getHeaders()[0]->getRows())
    {
        const auto& [paragraph, height] = before.at(row->getRecord().uuid);
        const bool changed = row->getRecord().uuid == "u-1";
        EXPECT_EQ(row->getPainter()->paragraph.load() == paragraph, !changed) << row->getRecord().uuid;
        if (changed)
        {
            EXPECT_GT(row->getHeight(), height);
        }
        else
        {
            EXPECT_EQ(row->getHeight(), height);
        }
    }
}

// Two presets share a uuid and one has none: a press on a row makes that row's preset current, also
// after the reload that showing the browser again makes; the keys and the menu ask for forms that
// address the row by its place with its uuid, and Make Default makes that row the default.
TEST_F(PresetView, RowsOfPresetsSharingAUuidOrWithoutOneActForThemselves)
{
    start(R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": "One", "uuid": "d", "values": {"1": 1}},
        {"name": "Two", "uuid": "d", "values": {"1": 2}},
        {"name": "Loose", "values": {"1": 3}}]}]}})");
    controller->loadPreset(0, TKQPresetController::undoableLoad, true);
    openView();
    struct Case
    {
        unsigned int row;
        const char* uuid;
    };
    for (const Case c : { Case { 1, "d" }, Case { 2, "" }, Case { 0, "d" } })
    {
        SCOPED_TRACE(c.row);
        TKQPresetElement* row = view->getPresetList()->getHeaders()[0]->findShownRow(c.row);
        ASSERT_NE(row, nullptr);
        PointerEvents pointer(*row);
        row->mouseDown(pointer.down(50, 5));
        row->mouseUp(pointer.up(50, 5));
        EXPECT_EQ(controller->currentPresetIndex, c.row);

        view->setVisible(false);
        view->setVisible(true);
        view->handleUpdateNowIfNeeded();
        EXPECT_EQ(controller->currentPresetIndex, c.row) << "the same row after a reload";
        row = view->getPresetList()->getHeaders()[0]->findShownRow(c.row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getPainter()->currentIndex.load(), int(c.row));

        requests.forms.clear();
        EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
        EXPECT_TRUE(view->keyPressed(juce::KeyPress('u', juce::ModifierKeys(), 'u')));
        TKQPresetView::presetMenuFinished(TKQPresetView::editItem, view.get(), c.row, c.uuid);
        EXPECT_EQ(requests.forms, std::vector<TKQModalSettings>({ form(3, c.uuid, int(c.row)), form(1, c.uuid, int(c.row)),
                                                                  form(2, c.uuid, int(c.row)) }));
    }
    TKQPresetView::presetMenuFinished(TKQPresetView::makeDefaultItem, view.get(), 2, "");
    EXPECT_EQ(controller->defaultPresetIndex, 2u);
}

namespace
{
// Every Skia layer of the view's tree where it lies, each clipped to itself and its parents.
void paintTree(juce::Component& component, SkCanvas* canvas)
{
    if (auto* layer = dynamic_cast<juce::TKQSkiaComponent*>(&component))
    {
        layer->scaffold->bounds = { 0, 0, component.getWidth(), component.getHeight() };
        if (const auto painter = layer->scaffold->loadPainter())
            painter->paint(canvas);
    }
    for (juce::Component* child : component.getChildren())
    {
        if (!child->isVisible())
            continue;
        canvas->save();
        canvas->translate(static_cast<float>(child->getX()), static_cast<float>(child->getY()));
        canvas->clipRect(SkRect::MakeWH(static_cast<float>(child->getWidth()), static_cast<float>(child->getHeight())));
        paintTree(*child, canvas);
        canvas->restore();
    }
}

// The user file cut by 40 bytes.
std::string cutBy40(const std::string& text) { return text.substr(0, text.size() - 40); }
} // namespace

// A damaged user file: the browser says so between the band and the list, why, that the file is kept as
// it is and what the next Save does; after that Save, where the old bytes are, until the browser closes.
TEST_F(PresetView, TheBrowserTellsOfADamagedUserFileAndWhereItsBytesWent)
{
    const std::string damagedUserText = cutBy40(userText);
    start(damagedUserText);
    openView();
    EXPECT_EQ(TKQPresetView::fileNoticeText(*controller),
              "The user preset file is damaged: it ends before its last value does (cut short?). Its presets cannot be listed; it is "
              "kept as it is, and the next Save keeps a copy of it beside it and starts a new file.\n~/Music/Quorvane/QvnUserPresets.json");
    const juce::Rectangle<int> notice = view->getFileNotice().getBounds();
    EXPECT_EQ(notice.getPosition(), juce::Point<int>(8, 24));
    EXPECT_EQ(notice.getWidth(), 375);
    EXPECT_GT(notice.getHeight(), 40);
    EXPECT_EQ(view->getViewport().getBounds(), juce::Rectangle<int>(0, notice.getBottom() + 8, 391, 260 - notice.getBottom() - 8));

    ASSERT_TRUE(controller->savePreset("New", "", "", "n-1", {}));
    view->handleUpdateNowIfNeeded();
    EXPECT_EQ(TKQPresetView::fileNoticeText(*controller),
              "The damaged user preset file was kept as\n~/Music/Quorvane/QvnUserPresets.json.damaged\nA new file holds your new preset.");
    EXPECT_EQ(PresetTestFolders::read(damagedCopyOf(folders.userFile())), damagedUserText);
    EXPECT_GT(view->getFileNotice().getHeight(), 0);

    // Closed and opened again: the list is all there is.
    view->setVisible(false);
    view->setVisible(true);
    view->handleUpdateNowIfNeeded();
    EXPECT_EQ(TKQPresetView::fileNoticeText(*controller), "");
    EXPECT_EQ(view->getFileNotice().getHeight(), 0);
    EXPECT_EQ(view->getViewport().getBounds(), juce::Rectangle<int>(0, 24, 391, 236));
}

// The browser over a damaged user file (light theme), and after the Save that kept its bytes aside (dark).
TEST_F(PresetView, DamagedUserFileNoticeGoldens)
{
    const std::string damagedUserText = cutBy40(userText);
    auto lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    const struct
    {
        int darkMode;
        bool saved;
        const char* golden;
    } cases[] = { { 0, false, "browser_damaged_user_file_light" }, { 1, true, "browser_kept_aside_dark" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.golden);
        lookAndFeel->setDarkMode(c.darkMode);
        start(damagedUserText);
        if (c.saved)
        {
            ASSERT_TRUE(controller->savePreset("New", "", "", "n-1", {}));
        }
        openView();
        view->sendLookAndFeelChange();
        TestRaster raster(391, 260);
        raster.canvas()->clear(lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::panelColourId) | 0xff000000u);
        paintTree(*view, raster.canvas());
        EXPECT_GOLDEN(raster, c.golden);
    }
    lookAndFeel->setDarkMode(0);
}
