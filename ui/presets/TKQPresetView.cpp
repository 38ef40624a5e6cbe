/*
 * Keeps a scrolling preset list in step with a controller and turns clicks, keys and menu choices
 * into signals or controller calls. A reload queues an async update, whose handler replaces the
 * list component, lays out the file notice, sizes the sections and scrolls to the current preset.
 * Requests about a listed preset carry its uuid beside its index, because the list can change
 * before a menu is answered. Look-ups that throw on a missing preset run inside guardedEvent, so a
 * stale choice ends there.
 */
#include "ui/presets/TKQPresetView.h"

#include "ui/controls/TKQPresetFormRequest.h"
#include "ui/controls/input/keys.h"
#include "ui/presets/TKQPresetLookups.h"
#include "ui/presets/TKQRowText.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/TKQLookAndFeelText.h"
#include "ui/render/TKQPopupMenuItems.h"
#include "ui/sk/SkPaint.h"
#include "ui/text/TKQBoundedText.h"

#include "base/EntryProblem.h"

#include <algorithm>
#include <cmath>

namespace
{
// Has to match the band height TKQPresetToolbar::Painter draws, or the notice and the list would
// slide under the band or leave a gap.
constexpr int toolbarBand = 24;
constexpr int buttonSize = 20;
// The notice's margin at each side and below it.
constexpr int noticeMargin = 8;
const char* const plusGlyph = "\xee\x88\xbb";  // U+E23B
const char* const gearGlyph = "\xee\x84\x84";  // U+E104
const char* const closeGlyph = "\xee\xa4\x86"; // U+E906
} // namespace

void TKQPresetView::Painter::paint(SkCanvas* canvas)
{
    if (scaffold == nullptr)
        return;
    const uint32_t panel = scaffold->findColour(juce::TKQLookAndFeel::panelColourId);
    SkPaint paint;
    // The theme colour's own alpha is dropped; 0xf2 is 242 of 255, about 95 percent, so what lies
    // behind shows faintly.
    paint.setColor((panel & 0x00ffffffu) | 0xf2000000u);
    canvas->drawPaint(paint);
}

TKQPresetView::TKQPresetView(const std::shared_ptr<TKQPresetController>& controllerToUse)
    : toolbar(std::make_shared<TKQPresetToolbar>()),
      buttons { ToolbarButton { 0, nullptr, plusGlyph }, ToolbarButton { 0, nullptr, gearGlyph },
                ToolbarButton { 1, nullptr, closeGlyph } },
      fileNotice(std::make_shared<TKQTextBlock>()),
      controller(controllerToUse),
      painter(std::make_shared<Painter>())
{
    // Names the base version to set just the flag, without the reloading and acknowledging that
    // the override adds.
    juce::Component::setVisible(false);
    painter->scaffold = scaffold.get();
    setPainter(painter);
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(false);

    // The two signals differ in timing: a reload queues a rebuild for a later turn, while an index
    // change scrolls at once in the list that is there, which may still be the one from before the
    // reload.
    controller->presetsReloaded.connect(&TKQPresetView::reloaded, this);
    controller->currentPresetIndexChanged.connect(&TKQPresetView::currentPresetChanged, this);

    viewport.setScrollBarsShown(true, false);
    addAndMakeVisible(viewport);

    // Has to precede the connections below: the button pointers are null until this call fills
    // them.
    createButtons();
    for (auto& record : buttons)
        record.button->clicked.connect(&TKQPresetView::buttonClicked, this);

    // Children added later lie in front. The toolbar comes after the viewport so its shadow falls
    // over the list, and the buttons come last so they sit on the band.
    ownedChildren.push_back(toolbar);
    addAndMakeVisible(*toolbar);
    ownedChildren.push_back(fileNotice);
    addAndMakeVisible(*fileNotice);
    for (auto& record : buttons)
    {
        ownedChildren.push_back(record.button);
        addAndMakeVisible(*record.button);
    }

    // The view is still hidden, so this returns before building anything; the first list follows
    // from the reload in setVisible(true).
    rebuildPresetList(false);
}

TKQPresetView::~TKQPresetView()
{
    // A rebuild still queued must not run on a view being destroyed, and the children are detached
    // while the members that hold them are alive.
    cancelPendingUpdate();
    removeAllChildren();
}

// Runs at construction and again when the look and feel changes. A button is made once and
// afterwards just restyled, so its clicked connection and its place among the children survive.
// The array position given to each new button is the id buttonClicked decides by.
void TKQPresetView::createButtons()
{
    const uint32_t colour = scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId);
    for (unsigned int i = 0; i < buttons.size(); ++i)
    {
        ToolbarButton& record = buttons[i];
        if (record.button == nullptr)
            record.button = std::make_shared<TKQTextButton>(i, 1);
        const float size = i == 1 ? 17.0f : 15.0f;
        record.button->setText(record.glyph, TKQTextStyle(TKQFontKind::symbols, colour, TKQTextAlign::centre, 0xff111111, 0, size), false);
        record.button->painterData().shape = TKQTextButton::RoundedRect;
        record.button->publishData();
        record.button->cycleOnClick = false;
        record.button->scaffold->markPaintDirty();
    }
}

// Used when the view is shown and after a menu choice, when a button may still hold a hover or
// pressed state from before. Animations are asked to stop first, then the mouse state is cleared.
void TKQPresetView::resetButtons()
{
    for (auto& record : buttons)
    {
        // A running value comes to rest on the next frame.
        for (auto& animation : record.button->getPainter()->animations)
            if (animation.isRunning())
                animation.requestStop();
        record.button->resetMouseState();
        record.button->scaffold->markPaintDirty();
    }
}

// Ids are positions in the buttons array: 0 is new, 1 the gear, and the remaining one closes.
void TKQPresetView::buttonClicked(unsigned int, unsigned int buttonId)
{
    TKQPresetLookups::guardedEvent([&] {
        if (buttonId == 0)
            requestNewPreset();
        else if (buttonId == 1)
            showCurrentPresetMenu();
        else
            requestClose();
    });
}

void TKQPresetView::requestNewPreset() { modalRequested.emit(presetFormRequest(TKQPresetFormKind::save)); }

void TKQPresetView::showCurrentPresetMenu() { showPresetMenu({}); }

void TKQPresetView::requestClose() { closeRequested.emit(); }

// The address is resolved before setFavorite is called, so a throwing look-up changes nothing.
// Callers wrap this in guardedEvent.
void TKQPresetView::makeDefault(TKQPresetController& controller, unsigned int listIndex, const std::string& uuid)
{
    controller.setFavorite(TKQPresetLookups::indexOfAddressed(controller, listIndex, juce::String(uuid)));
}

void TKQPresetView::requestForm(TKQPresetFormKind kind, unsigned int listIndex, const juce::String& uuid)
{
    modalRequested.emit(presetFormRequest(kind, uuid, listIndex));
}

// A notice of neither kind gives an empty string, which layOutNotice turns into a block of height
// 0.
std::string TKQPresetView::fileNoticeText(const TKQPresetController& controller)
{
    using Kind = TKQPresetController::UserFileNotice::Kind;
    const TKQPresetController::UserFileNotice& notice = controller.userFileNotice();
    if (notice.kind == Kind::damaged)
        return "The user preset file is damaged: " + notice.problem + ". Its presets cannot be listed; it is kept as it is, and the next Save keeps a copy of it beside it and starts a new file.\n"
               + pathAsShown(controller.userPresetPath());
    if (notice.kind == Kind::keptAside)
        return "The damaged user preset file was kept as\n" + pathAsShown(notice.keptAs) + "\nA new file holds your new preset.";
    return {};
}

// The text is shaped again just when the words or the width changed or there is no paragraph yet,
// so calling this on every resize and rebuild stays cheap. The viewport is placed each time, since
// the view's height can change alone.
void TKQPresetView::layOutNotice()
{
    const std::string text = fileNoticeText(*controller);
    // Clamped because a view narrower than both margins would give a negative width: 10 - 16 is
    // -6.
    const int width = std::max(getWidth() - 2 * noticeMargin, 0);
    if (text != shownNotice || fileNotice->paragraph == nullptr || fileNotice->getWidth() != width)
    {
        shownNotice = text;
        // A new paragraph rather than a changed one: the old one was handed to the painter, which
        // may still be drawing it on the render thread.
        fileNotice->paragraph = std::make_shared<TKQParagraph>();
        fileNotice->paragraph->reset(false);
        fileNotice->textStyle = TKQTextStyle(TKQFontKind::textItalic, scaffold->findColour(juce::TKQLookAndFeel::primaryTextColourId),
                                             TKQTextAlign::left, 0xff111111, 0, 13.0f);
        TKQTextBlock::setText(*fileNotice, text);
        fileNotice->paragraph->layout(static_cast<float>(width));
        // Rounded up so the last line is not clipped. Empty text gets 0 outright, whatever an
        // empty paragraph measures, because the list's position below depends on it.
        const int height = text.empty() ? 0 : static_cast<int>(std::ceil(fileNotice->paragraph->laidOut()->getHeight()));
        fileNotice->setBounds(noticeMargin, toolbarBand, width, height);
        // The painter gets its own reference; the block keeps the other, which the null test above
        // reads on the next call.
        std::shared_ptr<TKQParagraph> handed = fileNotice->paragraph;
        fileNotice->getPainter()->setParagraph(std::move(handed));
        fileNotice->scaffold->markPaintDirty();
    }
    // A notice 30 high puts the list at 24 + 30 + 8 = 62; without one it starts at 24, right under
    // the band.
    const int below = toolbarBand + (fileNotice->getHeight() > 0 ? fileNotice->getHeight() + noticeMargin : 0);
    viewport.setBounds(0, below, getWidth(), std::max(getHeight() - below, 0));
}

void TKQPresetView::rebuildPresetList(bool async)
{
    // Tested before visibility on purpose: setVisible reloads while the view is still hidden, so
    // the visibility test has to wait until the queued call runs, or the rebuild for that showing
    // would be lost.
    if (async)
    {
        triggerAsyncUpdate();
        return;
    }
    // Showing the view reloads and rebuilds: a list built while hidden would never be seen. A library of
    // tens of thousands of presets costs nothing until the browser is opened.
    if (!isVisible())
        return;
    TKQPresetLookups::guardedEvent([this] {
        {
            // Holds the old list through the swap so its row layouts can be passed on; the inner
            // block lets go of it before the sizing below.
            const std::shared_ptr<TKQPresetComponent> earlier = presetList;
            presetList = std::make_shared<TKQPresetComponent>(controller);
            presetList->setWantsKeyboardFocus(true);
            // Each new list brings new headers, so the menu connection is made again every time.
            for (const auto& header : presetList->getHeaders())
                header->menuRequested.connect(&TKQPresetView::showMenuRequestedByRow, this);
            viewport.setViewedComponent(presetList);
            // A reload mostly brings the same presets back: their rows need not be laid out again.
            if (earlier != nullptr)
                presetList->adoptLayouts(*earlier);
        }
        // Goes first because it sets the viewport's bounds, and scrollToPreset measures against
        // the visible area.
        layOutNotice();
        // Before the first resize there is no width to lay rows out for; resized() then does the
        // same sizing and scrolling.
        if (getWidth() > 0)
        {
            sizeSections(getWidth());
            const QVNChecked<unsigned int> current = TKQPresetLookups::currentPreset(*controller);
            if (current.isValid())
                scrollToPreset(current.value());
        }
        focusList();
        scaffold->markPaintDirty();
    });
}

void TKQPresetView::focusList()
{
    // JUCE expects a component to be on screen when it grabs the focus, and the list is null until
    // the view was first shown.
    if (presetList != nullptr && presetList->isShowing())
        presetList->grabKeyboardFocus();
}

void TKQPresetView::refresh() { rebuildPresetList(false); }

void TKQPresetView::handleAsyncUpdate() { rebuildPresetList(false); }

void TKQPresetView::reloaded() { rebuildPresetList(true); }

void TKQPresetView::currentPresetChanged(unsigned int index)
{
    TKQPresetLookups::guardedEvent([&] { scrollToPreset(index); });
}

// Keeps the list's position, which is the scroll offset, and changes its size alone. The explicit
// resized() is needed because setBounds calls it just when the size differs, and the sections may
// have moved within an unchanged total.
void TKQPresetView::sizeSections(int width)
{
    if (presetList == nullptr)
        return;
    const int height = TKQPresetComponent::layoutSections(presetList->getHeaders(), *controller, width);
    presetList->setBounds(presetList->getX(), presetList->getY(), width, height);
    presetList->resized();
}

void TKQPresetView::scrollToPreset(unsigned int index)
{
    // Rows are laid out as they come into view, and one that grows can push the row on: a second look
    // moves on by what is left, so the row ends where it would in a list laid out in full.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        // Both stay 0 for an index that is not in the list, which sends a scrolled view back to
        // the top.
        int top = 0;
        int height = 0;
        if (presetList != nullptr && index < controller->presets.size())
        {
            const uint32_t section = controller->presets[index].sectionIndex;
            const auto& headers = presetList->getHeaders();
            // The list can be older than the controller's presets until a queued rebuild runs, so
            // the index is checked against the header's own rows. Testing the lower bound first
            // keeps the unsigned subtraction from wrapping: with first index 10 and 5 rows, 10 to
            // 14 pass.
            if (section < headers.size() && index >= headers[section]->getFirstIndex()
                && index - headers[section]->getFirstIndex() < headers[section]->getRowCount())
            {
                TKQHeaderElement& header = *headers[section];
                const unsigned int position = index - header.getFirstIndex();
                // When laying out the row reports a change, the list is arranged again before the
                // bounds are read, so they are not the outdated ones.
                if (header.layOutRowAt(position))
                    presetList->updateLayout();
                const juce::Rectangle<int> row = header.getRowBounds(position);
                // Row bounds are relative to their header, so the header's own offset is added to
                // get list coordinates.
                top = header.getY() + row.getY();
                height = row.getHeight();
            }
        }

        const juce::Rectangle<int> visible = viewport.getViewArea();
        int position = 0;
        // With 100 to 300 visible, a row at 290 of height 30 ends at 320, so the view moves to 320
        // - 200 = 120 and the row sits at the bottom edge. A row at 80 moves it to 80, the top
        // edge. A row wholly in view ends the loop.
        if (visible.getY() + visible.getHeight() < top + height)
            position = top + height - visible.getHeight();
        else if (top < visible.getY())
            position = top;
        else
            return;
        if (auto content = viewport.getViewedComponent())
            content->setTopLeftPosition(viewport.viewportPosToCompPos({ 0, position }));
    }
}

void TKQPresetView::showMenuRequestedByRow(unsigned int listIndex) { showPresetMenu(QVNChecked<unsigned int>(listIndex)); }

juce::PopupMenu TKQPresetView::buildPresetMenu(unsigned int index) const
{
    const bool listed = index < controller->presets.size();
    juce::PopupMenu menu;
    // Drawn as our own paragraph, which wraps a long name instead of widening the menu; bounded like a row.
    const juce::String name = listed ? controller->presets[index].name : juce::String();
    TKQPopupMenu::addHeader(menu, juce::String::fromUTF8(TKQBoundedText::fit("\u201c", name, "\u201d", headerParagraphStyle(0xffffffff),
                                                                             TKQParagraphCache::layoutWidth, TKQRowText::maxLines)
                                                             .c_str()));
    menu.addItem(makeDefaultItem, "Make Default");
    // The range test comes first so an index past the end is never read; such an index gets these
    // items too, under an empty quoted name.
    if (!listed || controller->presets[index].fileKind != TKPresetFileKind::factory)
    {
        menu.addItem(editItem, "Edit");
        menu.addItem(updateItem, "Update");
        menu.addItem(deleteItem, "Delete");
    }
    return menu;
}

void TKQPresetView::showPresetMenu(QVNChecked<unsigned int> listIndex)
{
    TKQPresetLookups::guardedEvent([&] {
        // A preset that is gone, or no current preset for the gear: no menu (the look-ups throw).
        const bool fromRow = listIndex.isValid();
        const unsigned int index = fromRow ? listIndex.value() : TKQPresetLookups::currentPreset(*controller).value();
        if (index >= controller->presets.size())
            return;
        // Copied now because the menu answers later: after a reload in between, the index alone
        // could name another preset.
        const std::string chosen = (fromRow ? controller->presets[index].uuid : controller->getCurrentPresetUuid()).toStdString();
        juce::PopupMenu menu = buildPresetMenu(index);
        juce::PopupMenu::dismissAllActiveMenus();
        // Sent after the look-ups that may throw, so listeners do not hear of an opening that
        // never happens.
        popupMenuOpenChanged.emit(true);

        juce::PopupMenu::Options options;
        if (fromRow)
            options = options.withTargetComponent(this).withMousePosition();
        else
            options = options.withTargetComponent(buttons[1].button.get());
        options = options.withItemThatMustBeVisible(0).withMaximumNumColumns(1).withStandardItemHeight(22);
        // The view is held weakly: a result after it is gone reaches presetMenuFinished as null.
        menu.showMenuAsync(options, juce::ModalCallbackFunction::create(
                                        [view = juce::Component::SafePointer<TKQPresetView>(this), index, chosen](int result) {
                                            presetMenuFinished(result, view.getComponent(), index, chosen);
                                        }));
    });
}

void TKQPresetView::presetMenuFinished(int result, TKQPresetView* view, unsigned int listIndex, std::string uuid)
{
    if (view == nullptr)
        return;
    // Sent before the result is looked at, so a menu closed without a choice is reported as well.
    view->popupMenuOpenChanged.emit(false);
    // Pressing the gear gave the keyboard focus to the window, as every button that takes none does: the
    // list takes it back, so the browser's keys work without a click on a row. A chosen form takes it on.
    view->focusList();
    // JUCE reports 0 for a menu dismissed without a choice, which is why the item ids start at 1.
    if (result <= 0)
        return;
    TKQPresetLookups::guardedEvent([&] {
        if (result == makeDefaultItem)
            makeDefault(*view->controller, listIndex, uuid);
        else if (result == editItem)
            view->requestForm(TKQPresetFormKind::edit, listIndex, juce::String(uuid));
        else if (result == updateItem)
            view->requestForm(TKQPresetFormKind::update, listIndex, juce::String(uuid));
        else if (result == deleteItem)
            view->requestForm(TKQPresetFormKind::remove, listIndex, juce::String(uuid));
    });
    view->resetButtons();
}

void TKQPresetView::setVisible(bool shouldBeVisible)
{
    if (shouldBeVisible)
    {
        resetButtons();
        // Guarded on its own so that a failing reload does not keep the view from being shown
        // below.
        TKQPresetLookups::guardedEvent([this] { controller->reloadPresets(); });
    }
    // The user has seen where the damaged file's bytes are.
    else if (isVisible())
        controller->acknowledgeKeptAside();
    // Comes last because the isVisible() test above needs the old state: hiding a view that is
    // already hidden acknowledges nothing.
    juce::Component::setVisible(shouldBeVisible);
}

void TKQPresetView::lookAndFeelChanged()
{
    // The list restyles itself in place, as it stays through a zoom: a rebuild would start it again at
    // the current preset's page.
    markSubtreeDirty();
    createButtons();
    // Makes the words differ from the remembered ones, so layOutNotice shapes the notice again in
    // the new colour. With no notice both are empty and there is nothing to restyle.
    shownNotice.clear();
    layOutNotice();
}

// Keys fall into three groups: escape and n need no current preset, f takes a current preset of
// either kind, and e, u and the delete keys need a user preset. Letters match in lower case only.
// Returning false lets JUCE offer the key to the parent.
bool TKQPresetView::keyPressed(const juce::KeyPress& key)
{
    return TKQPresetLookups::guardedEvent([&] {
        const TKQKeys::Key pressed = TKQKeys::keyFor(key);
        const juce::juce_wchar character = key.getTextCharacter();
        if (pressed == TKQKeys::Key::escape)
        {
            closeRequested.emit();
            return true;
        }
        if (character == 'n')
        {
            requestNewPreset();
            return true;
        }
        const QVNChecked<unsigned int> current = TKQPresetLookups::currentPreset(*controller);
        // The current preset, by its place and the uuid it is recorded with.
        const juce::String uuid = controller->getCurrentPresetUuid();
        if (character == 'f')
        {
            // A recorded preset that is gone makes this a no-op (the look-up throws), still handled.
            TKQPresetLookups::guardedEvent([&] { makeDefault(*controller, current.value(), uuid.toStdString()); });
            return true;
        }
        // Matches buildPresetMenu, which leaves the same three actions out for factory presets.
        // Validity is tested first, as value() needs it.
        if (!current.isValid() || !TKQPresetLookups::isUserPreset(*controller, current.value()))
            return false;
        if (character == 'e')
            requestForm(TKQPresetFormKind::edit, current.value(), uuid);
        else if (character == 'u')
            requestForm(TKQPresetFormKind::update, current.value(), uuid);
        else if (pressed == TKQKeys::Key::forwardDelete || pressed == TKQKeys::Key::backspace)
            requestForm(TKQPresetFormKind::remove, current.value(), uuid);
        else
            return false;
        return true;
    });
}

void TKQPresetView::resized()
{
    const int w = getWidth();
    // Twice the band's height leaves room for the shadow below it; the toolbar takes no clicks, so
    // the list under that part still gets them.
    toolbar->setBounds(0, 0, w, 2 * toolbarBand);
    int right = 0;
    int left = 0;
    // Buttons sit in slots 24 wide, inset by 2. In a view 300 wide the close button starts at 300
    // - 24 + 2 = 278, and the left ones at 2 and 26.
    for (auto& record : buttons)
        if (record.alignment == 1)
            record.button->setBounds(w - 24 * (++right) + 2, 2, buttonSize, buttonSize);
    for (auto& record : buttons)
        if (record.alignment == 0)
            record.button->setBounds(24 * (left++) + 2, 2, buttonSize, buttonSize);
    layOutNotice();
    TKQPresetLookups::guardedEvent([&] {
        sizeSections(w);
        const QVNChecked<unsigned int> current = TKQPresetLookups::currentPreset(*controller);
        if (current.isValid())
            scrollToPreset(current.value());
    });
}

bool TKQPresetView::updateAnimations(bool force)
{
    bool needsRepaint = TKQMetaComponent::updateAnimations(force);
    // The list lives in the viewport and is not among ownedChildren, so it is asked here. Its call
    // stands before the || so that it runs even when a repaint is already due.
    if (presetList != nullptr)
        needsRepaint = presetList->updateAnimations(force) || needsRepaint;
    return needsRepaint;
}
