#include "PresetFormFixture.h"
#include "ui/controls/PointerEvents.h"

#include "base/DamagedFileCopies.h"
#include "base/FaultyFileSystemCalls.h"
#include "base/HostileEntries.h"
#include "base/FileUpdateLock.h"
#include "base/ForeignLinks.h"
#include "base/LockEntries.h"
#include "ui/presets/TKQPresetView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using json = nlohmann::json;

// A form that writes, opened and filled in, ready to submit.
struct WritingForm
{
    const char* what;
    std::function<std::shared_ptr<TKQPresetModal>()> prepare;
};

class PresetFormActions : public PresetFormFixture
{
protected:
    // Every form that writes, opened and filled in over the fixture's presets, ready to submit.
    std::vector<WritingForm> writingForms();

    json userPresets() const { return json::parse(userFileText())["TS3X"]["sections"][0]["presets"]; }
    std::string favourite() const { return json::parse(userFileText())["TS3X"].value("favorite", ""); }
    const TKPresetRecord& current() const { return controller->presets[controller->currentPresetIndex]; }
    const TKPresetRecord& defaultPreset() const { return controller->presets[controller->defaultPresetIndex]; }
};

// The editor's share of the flow, as the editor does it: the browser below, forms pushed on a
// history and rebuilt from their settings when it is popped back to them. A replaced form is kept
// until the test ends, as the modal viewer releases it only after the current callback.
class ModalStack : public TKQSignals::Trackable
{
public:
    explicit ModalStack(std::shared_ptr<TKQPresetController> presetController) : controller(std::move(presetController)) {}

    void showModal(TKQModalSettings settings)
    {
        if (form != nullptr)
            history.push_back(form->modalSettings);
        show(settings);
    }

    void popModalStates(unsigned int count)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            retired.push_back(std::move(form));
            if (history.empty())
                continue; // back to the browser
            const TKQModalSettings below = history.back();
            history.pop_back();
            show(below);
        }
    }

    std::shared_ptr<TKQPresetModal> form; // empty: the browser is shown
    std::vector<TKQModalSettings> history;

private:
    void show(const TKQModalSettings& settings)
    {
        retired.push_back(std::move(form));
        form = buildPresetModal(controller, "https://www.quorvane.com/tessaline?v=7", settings, { 1, 4, 2, 1, 1 });
        form->closeRequested.connect(&ModalStack::popModalStates, this);
        form->modalRequested.connect(&ModalStack::showModal, this);
        form->setBounds(0, 0, 453, 312);
    }

    std::shared_ptr<TKQPresetController> controller;
    std::vector<std::shared_ptr<TKQPresetModal>> retired;
};

// The browser at the editor's size over the editor's forms, shown and rebuilt as the next loop turn does.
struct BrowserOverForms
{
    explicit BrowserOverForms(const std::shared_ptr<TKQPresetController>& controller) : view(controller), stack(controller)
    {
        view.modalRequested.connect(&ModalStack::showModal, &stack);
        view.setBounds(0, 0, 391, 260);
        view.setVisible(true);
        view.handleUpdateNowIfNeeded();
    }

    TKQPresetView view;
    ModalStack stack;
};
} // namespace

// Save: an empty name is refused, a name of spaces is a name, another letter case is a new preset;
// the new preset is current, the default when the box is checked, and the form goes back one.
TEST_F(PresetFormActions, SaveWritesANewPresetOrRefusesAnEmptyName)
{
    start();
    const std::string before = userFileText();
    auto form = open<TKQPresetSaveModal>(save);
    form->submit();
    EXPECT_EQ(errorLine(*form), "Preset name is required");
    EXPECT_EQ(userFileText(), before);
    EXPECT_TRUE(requests.closes.empty());
    // The message stays while the user types.
    typeText(*form->nameField->editor, "a");
    EXPECT_EQ(errorLine(*form), "Preset name is required");

    struct Case
    {
        const char* name;
        bool makeDefault;
    };
    for (const Case& c : { Case { "   ", false }, Case { "mine", true } })
    {
        SCOPED_TRACE(c.name);
        form = open<TKQPresetSaveModal>(save);
        typeText(*form->nameField->editor, c.name);
        typeText(*form->notesField->editor, "bright");
        if (c.makeDefault)
            form->makeDefaultToggle->component->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        requests.closes.clear();
        form->submit();

        EXPECT_EQ(requests.closes, std::vector<unsigned int>({ 1 }));
        EXPECT_TRUE(requests.forms.empty());
        const json saved = userPresets().back();
        EXPECT_EQ(saved["name"], c.name);
        EXPECT_EQ(saved["note"], "bright");
        EXPECT_EQ(saved["url"], url);
        EXPECT_EQ(saved["values"]["4"], 3);
        EXPECT_EQ(current().name, c.name);
        EXPECT_EQ(current().uuid.toStdString(), saved["uuid"].get<std::string>());
        EXPECT_EQ(defaultPreset().name, c.makeDefault ? c.name : "Second");
    }
    EXPECT_EQ(userPresets().size(), 5u);
}

// Save under an existing name, factory or user, asks for the Replace form with everything it needs
// and writes nothing; confirming it replaces the preset under its uuid, applies Make Default and goes
// back past the Save form. Over a factory preset the user file gains the preset under that uuid.
TEST_F(PresetFormActions, SavingAnExistingNameGoesThroughReplace)
{
    struct Case
    {
        const char* name;
        const char* uuid;
        int listIndex;
        bool makeDefault;
        size_t userCount;
    };
    for (const Case& c : { Case { "Third", "u-3", 2, false, 3 }, Case { "16 Bit", "f-2", 4, true, 4 } })
    {
        SCOPED_TRACE(c.name);
        start();
        requests.closes.clear();
        requests.forms.clear();
        const std::string before = userFileText();
        const auto saveForm = open<TKQPresetSaveModal>(save);
        typeText(*saveForm->nameField->editor, c.name);
        typeText(*saveForm->notesField->editor, "new note");
        if (c.makeDefault)
            saveForm->makeDefaultToggle->component->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        saveForm->submit();

        EXPECT_EQ(userFileText(), before);
        EXPECT_TRUE(requests.closes.empty());
        ASSERT_EQ(requests.forms.size(), 1u);
        const TKQModalSettings expected { true,
                                          { { 0, 4 }, { 1, c.name }, { 2, "new note" }, { 3, c.uuid }, { 4, c.makeDefault }, { 5, c.listIndex } } };
        EXPECT_EQ(requests.forms[0], expected);

        const auto replaceForm = open(requests.forms[0]);
        EXPECT_EQ(dynamic_cast<TKQTextBlock&>(*replaceForm->components[0]).paragraph->text(),
                  "Replace \u201c\u2068" + std::string(c.name) + "\u2069\u201d?");
        replaceForm->submit();
        EXPECT_EQ(requests.closes, std::vector<unsigned int>({ 2 }));
        const json presets = userPresets();
        ASSERT_EQ(presets.size(), c.userCount);
        const json& replaced = c.userCount == 3 ? presets[2] : presets[3];
        EXPECT_EQ(replaced["uuid"], c.uuid);
        EXPECT_EQ(replaced["name"], c.name);
        EXPECT_EQ(replaced["note"], "new note");
        EXPECT_EQ(replaced["values"]["1"], 2);
        EXPECT_EQ(current().uuid, c.uuid);
        EXPECT_EQ(current().fileKind, TKPresetFileKind::user);
        EXPECT_EQ(favourite(), c.makeDefault ? c.uuid : "u-2");
    }

    // Another letter case is not the same name.
    requests.closes.clear();
    requests.forms.clear();
    const auto saveForm = open<TKQPresetSaveModal>(save);
    typeText(*saveForm->nameField->editor, "THIRD");
    saveForm->submit();
    EXPECT_TRUE(requests.forms.empty());
    EXPECT_EQ(current().name, "THIRD");
}

// A pasted name that is no UTF-8 is saved with replacement characters; pasting it again finds that
// preset and asks before replacing it.
TEST_F(PresetFormActions, APastedNameThatIsNoUtf8IsSavedAndFoundAgainAsStored)
{
    start();
    const juce::String pasted = juce::String::fromUTF8("Caf\xE9 Bus");
    const std::string stored = "Caf\xEF\xBF\xBD Bus";
    auto form = open<TKQPresetSaveModal>(save);
    form->nameField->editor->text = pasted;
    form->submit();
    EXPECT_EQ(errorLine(*form), "");
    EXPECT_EQ(requests.closes, std::vector<unsigned int>({ 1 }));
    EXPECT_EQ(userPresets().back()["name"], stored);
    EXPECT_EQ(current().name.toStdString(), stored);
    const std::string saved = userFileText();

    form = open<TKQPresetSaveModal>(save);
    form->nameField->editor->text = pasted;
    form->submit();
    EXPECT_EQ(userFileText(), saved);
    ASSERT_EQ(requests.forms.size(), 1u);
    EXPECT_EQ(requests.forms[0].values.at(1).toString().toStdString(), stored);
}

// Update keeps name, note and uuid and takes the form's URL and values; a factory preset is left alone.
// Delete removes the preset, or writes nothing for a uuid that is gone; both go back one.
TEST_F(PresetFormActions, UpdateAndDeleteAddressTheirPresetByUuid)
{
    start(R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": "Twin", "note": "first", "uuid": "u-1", "url": "old", "values": {"1": 4}},
        {"name": "Twin", "note": "second", "uuid": "u-2", "url": "old", "values": {"1": 3}}]}]}})");
    open<TKQPresetUpdateModal>(update, "u-2")->submit();
    json presets = userPresets();
    EXPECT_EQ(presets[1]["name"], "Twin");
    EXPECT_EQ(presets[1]["note"], "second");
    EXPECT_EQ(presets[1]["url"], url);
    EXPECT_EQ(presets[1]["values"]["1"], 2);
    EXPECT_EQ(presets[0]["url"], "old");
    EXPECT_EQ(current().uuid, "u-2");

    std::string before = userFileText();
    open<TKQPresetUpdateModal>(update, "f-2")->submit();
    EXPECT_EQ(userFileText(), before);

    open<TKQPresetDeleteModal>(remove, "u-1")->submit();
    EXPECT_EQ(userPresets().size(), 1u);
    EXPECT_EQ(userPresets()[0]["uuid"], "u-2");
    before = userFileText();
    open<TKQPresetDeleteModal>(remove, "gone")->submit();
    EXPECT_EQ(userFileText(), before);
    EXPECT_EQ(requests.closes, std::vector<unsigned int>({ 1, 1, 1, 1 }));
}

// Edit renames (also to another preset's name) and changes the note; the Make Default box gives or
// takes the default: unchecked on the default hands it to the first factory preset, elsewhere nothing.
TEST_F(PresetFormActions, EditRenamesAndMovesTheDefault)
{
    struct Case
    {
        const char* uuid;
        const char* newName;
        unsigned int boxState;
        const char* expectedDefault;
    };
    const Case cases[] = {
        { "u-1", "Second", 0, "u-2" }, // a name another preset has
        { "u-2", "Second", 0, "f-1" }, // the default unchecked
        { "u-3", "Third", 1, "u-3" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uuid);
        start();
        requests.closes.clear();
        requests.forms.clear();
        const auto form = open<TKQPresetEditModal>(edit, c.uuid);
        form->nameField->editor->selectAll();
        typeText(*form->nameField->editor, c.newName);
        form->notesField->editor->selectAll();
        typeText(*form->notesField->editor, "changed");
        form->makeDefaultToggle->component->setState(c.boxState, false);
        deliverKey(*form->notesField->editor, juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));

        EXPECT_EQ(requests.closes, std::vector<unsigned int>({ 1 }));
        EXPECT_EQ(controller->getPresetName(c.uuid).value(), c.newName);
        EXPECT_EQ(controller->getPresetNote(c.uuid).value(), "changed");
        EXPECT_EQ(defaultPreset().uuid, c.expectedDefault);
    }
}

// A write the controller reports as failed (a read-only user folder) shows in the error line; the form
// stays open and the old file is left whole. Every writing kind, each over the same blocked folder.
TEST_F(PresetFormActions, AFailedWriteShowsInTheFormAndKeepsTheFile)
{
    start();
    const std::string before = userFileText();
    folders.blockUserWrites();
    for (const WritingForm& c : writingForms())
    {
        SCOPED_TRACE(c.what);
        const auto form = c.prepare();
        form->submit();
        EXPECT_EQ(errorLine(*form), std::string(TKQPresetModal::writeFailedMessage) + ": Permission denied\n~/Music/Quorvane/QvnUserPresets.json");
        EXPECT_GT(form->errorText->getHeight(), 18);
        EXPECT_TRUE(requests.closes.empty());
        EXPECT_EQ(userFileText(), before);
        EXPECT_EQ(controller->presets.size(), 7u);
    }
}

// Another instance that holds the user file and never lets go (hung, stopped, a slow network folder):
// each form gives up within its bound and says that the file is busy with another instance, not that
// it could not be written; the form stays open and the file is byte for byte as it was. Once the
// other instance lets go, the same form saves.
TEST_F(PresetFormActions, AFileBusyWithAnotherInstanceShowsInTheFormWithinItsBound)
{
    start();
    const std::string before = userFileText();
    auto holder = std::make_unique<LockEntries::OtherHolder>(FileUpdateLock::lockFileOf(folders.userFile()));
    ASSERT_TRUE(holder->locked);
    std::shared_ptr<TKQPresetModal> lastForm;
    for (const WritingForm& c : writingForms())
    {
        SCOPED_TRACE(c.what);
        lastForm = c.prepare();
        const auto start = std::chrono::steady_clock::now();
        lastForm->submit();
        // Generous: a save waits about a second (it was 5 s, and then blamed the file).
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
        EXPECT_EQ(errorLine(*lastForm), TKQPresetModal::fileBusyMessage);
        EXPECT_GT(lastForm->errorText->getHeight(), 18);
        EXPECT_TRUE(requests.closes.empty());
        EXPECT_EQ(userFileText(), before);
        EXPECT_EQ(controller->presets.size(), 7u);
    }

    holder = nullptr;
    lastForm->submit();
    EXPECT_EQ(requests.closes, std::vector<unsigned int> { 1 });
    EXPECT_NE(userFileText(), before);
}

// The shared file the user linked the preset file to, swapped by another user of the shared folder
// for a link to the user's shell start-up file: each form says that the file leads through another
// user's link rather than that it failed or is busy, stays open, and nothing is written or locked.
TEST_F(PresetFormActions, AFileBehindAnotherUsersLinkShowsInTheForm)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    start();
    const std::filesystem::path root = folders.userFolder().parent_path();
    const ForeignLinks::Setup setup(root / "shared");
    std::filesystem::remove(folders.userFile());
    ForeignLinks::makeLink(setup.studio / "presets.json", folders.userFile(), ::geteuid());
    ForeignLinks::makeLink(setup.shellStart, setup.studio / "presets.json");
    const auto before = ForeignLinks::treeOf(root);
    for (const WritingForm& c : writingForms())
    {
        SCOPED_TRACE(c.what);
        const auto form = c.prepare();
        form->submit();
        EXPECT_EQ(errorLine(*form), TKQPresetModal::foreignLinkMessage);
        EXPECT_GT(form->errorText->getHeight(), 18);
        EXPECT_TRUE(requests.closes.empty());
        EXPECT_EQ(ForeignLinks::treeOf(root), before);
    }
}

std::vector<WritingForm> PresetFormActions::writingForms()
{
    return {
        { "save",
          [this] {
              auto form = open<TKQPresetSaveModal>(save);
              typeText(*form->nameField->editor, "Fresh");
              return form;
          } },
        { "update", [this] { return open<TKQPresetUpdateModal>(update, "u-1"); } },
        { "edit",
          [this] {
              auto form = open<TKQPresetEditModal>(edit, "u-1");
              typeText(*form->nameField->editor, "x");
              return form;
          } },
        { "delete", [this] { return open<TKQPresetDeleteModal>(remove, "u-1"); } },
        { "replace", [this] { return open(TKQModalSettings { true, { { 0, 4 }, { 1, "16 Bit" }, { 2, "" }, { 3, "f-2" }, { 4, false } } }); } },
        { "make default",
          [this] {
              auto form = open<TKQPresetEditModal>(edit, "u-1");
              form->makeDefaultToggle->component->setState(1, false);
              return form;
          } },
    };
}

// A save that fails part way (a disk that fills up, an fsync or a rename that fails, a lock that
// cannot be had) is shown in the Save form's error line, never as saved: the form stays open, the file is whole and
// the lists are as they were.
TEST_F(PresetFormActions, AFullDiskShowsInTheSaveFormAndKeepsTheFile)
{
    start();
    const std::string before = userFileText();
    for (const auto& fault : FaultyFileSystemCalls::storeFaults())
    {
        SCOPED_TRACE(fault.what);
        auto form = open<TKQPresetSaveModal>(save);
        typeText(*form->nameField->editor, "Fresh");
        FaultyFileSystemCalls calls(fault);
        {
            const ScopedFileSystemCalls installed(calls);
            form->submit();
        }
        const int error = fault.step == FaultyFileSystemCalls::Step::none ? ENOSPC : fault.error;
        EXPECT_EQ(errorLine(*form), std::string(TKQPresetModal::writeFailedMessage) + ": " + std::strerror(error) + "\n~/Music/Quorvane/QvnUserPresets.json");
        EXPECT_TRUE(requests.closes.empty());
        EXPECT_EQ(userFileText(), before);
        EXPECT_EQ(controller->presets.size(), 7u);
    }
}

// Where no lock can be had (flock refused, a lock file that cannot be opened) the Save form saves, as
// it did before the lock existed: the form closes and the file holds the new preset.
TEST_F(PresetFormActions, WhereNoLockCanBeHadTheSaveFormSaves)
{
    start();
    int index = 0;
    for (const auto& fault : FaultyFileSystemCalls::lockRefusals())
    {
        SCOPED_TRACE(fault.what);
        const std::string name = "Fresh " + std::to_string(index++);
        auto form = open<TKQPresetSaveModal>(save);
        typeText(*form->nameField->editor, name);
        requests.closes.clear();
        FaultyFileSystemCalls calls(fault);
        {
            const ScopedFileSystemCalls installed(calls);
            form->submit();
        }
        EXPECT_EQ(errorLine(*form), "");
        EXPECT_EQ(requests.closes, std::vector<unsigned int> { 1 });
        EXPECT_EQ(userPresets().back()["name"], name);
    }
}

// A request without a key its action needs ends the action without effect: nothing written, nothing
// emitted.
TEST_F(PresetFormActions, MissingSettingsKeysEndTheActionWithoutEffect)
{
    start();
    const std::string before = userFileText();
    const TKQModalSettings replaceRequest { true, { { 0, 4 }, { 1, "Mine" }, { 2, "" }, { 3, "u-1" }, { 4, true } } };
    struct Case
    {
        TKQModalSettings settings;
        int missingKey;
    };
    const Case cases[] = {
        { request(update, "u-1"), 3 },
        { request(edit, "u-1"), 3 },
        { request(remove, "u-1"), 3 },
        { replaceRequest, 1 },
        { replaceRequest, 2 },
        { replaceRequest, 3 },
        { replaceRequest, 4 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.settings.values.at(0))) + " without " + std::to_string(c.missingKey));
        const auto form = open(c.settings);
        form->modalSettings.values.erase(c.missingKey);
        form->submit();
        EXPECT_EQ(userFileText(), before);
        EXPECT_TRUE(requests.closes.empty());
        EXPECT_TRUE(requests.forms.empty());
        EXPECT_EQ(errorLine(*form), "");
    }
}

// Over the browser: "n" asks for the Save form; a typed name and Return write the user file and go
// back to the browser with the new preset current. A duplicate name goes through Replace; cancelling
// Replace rebuilds an empty Save form, confirming it returns to the browser past the Save form.
TEST_F(PresetFormActions, FlowsFromTheBrowserAndBack)
{
    start();
    BrowserOverForms browser(controller);
    TKQPresetView& view = browser.view;
    ModalStack& stack = browser.stack;

    ASSERT_TRUE(view.keyPressed(juce::KeyPress('n', 0, 'n')));
    ASSERT_NE(std::dynamic_pointer_cast<TKQPresetSaveModal>(stack.form), nullptr);
    auto* saveForm = static_cast<TKQPresetSaveModal*>(stack.form.get());
    typeText(*saveForm->nameField->editor, "Night");
    deliverKey(*saveForm->nameField->editor, juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(stack.form, nullptr);
    EXPECT_EQ(current().name, "Night");
    EXPECT_EQ(userPresets().back()["url"], "https://www.quorvane.com/tessaline?v=7");
    EXPECT_EQ(userPresets().back()["values"]["1"], 4);
    // The browser rebuilds its list on a later turn and then shows the new preset.
    EXPECT_TRUE(view.isUpdatePending());
    view.handleUpdateNowIfNeeded();

    view.keyPressed(juce::KeyPress('n', 0, 'n'));
    saveForm = static_cast<TKQPresetSaveModal*>(stack.form.get());
    typeText(*saveForm->nameField->editor, "Night");
    deliverKey(*saveForm->nameField->editor, juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_NE(std::dynamic_pointer_cast<TKQPresetReplaceModal>(stack.form), nullptr);
    EXPECT_EQ(stack.history.size(), 1u);

    // Cancel: back to a new Save form, typed text gone.
    stack.form->cancel();
    saveForm = dynamic_cast<TKQPresetSaveModal*>(stack.form.get());
    ASSERT_NE(saveForm, nullptr);
    EXPECT_EQ(saveForm->nameField->editor->text, "");
    typeText(*saveForm->nameField->editor, "Night");
    deliverKey(*saveForm->nameField->editor, juce::KeyPress(juce::KeyPress::returnKey));
    const size_t userCount = userPresets().size();
    stack.form->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(stack.form, nullptr);
    EXPECT_TRUE(stack.history.empty());
    EXPECT_EQ(userPresets().size(), userCount);
    EXPECT_EQ(current().name, "Night");
}

// Through the browser, the forms of a row address that row's own entry: the second of two presets
// sharing a uuid (copied by hand) and a preset without one. A press on the row makes it current, a key
// asks for its form, which names it in the title and changes its entry and no other.
TEST_F(PresetFormActions, EachRowsFormsAddressItsOwnEntry)
{
    const std::string text = R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": "One", "note": "first", "uuid": "d", "url": "old", "values": {"1": 1}},
        {"name": "Two", "note": "second", "uuid": "d", "url": "old", "values": {"1": 2}},
        {"name": "Loose", "note": "no uuid", "url": "old", "values": {"1": 3}},
        {"name": "Last", "uuid": "u-9", "url": "old", "values": {"1": 4}}]}]}})";
    // Each entry's name, with its url when the form changed it.
    const auto onDisk = [this] {
        std::vector<std::string> entries;
        for (const json& entry : userPresets())
            entries.push_back(entry["name"].get<std::string>() + (entry["url"] == "old" ? "" : " @"));
        return entries;
    };
    struct Case
    {
        unsigned int row;
        juce::KeyPress key;
        const char* title;
        const char* newName; // Edit's
        std::vector<std::string> onDisk;
    };
    const juce::KeyPress backspace(juce::KeyPress::backspaceKey);
    const Case cases[] = {
        { 1, backspace, "Delete \u201c\u2068Two\u2069\u201d?", "", { "One", "Loose", "Last" } },
        { 2, backspace, "Delete \u201c\u2068Loose\u2069\u201d?", "", { "One", "Two", "Last" } },
        { 1, juce::KeyPress('e', 0, 'e'), "Edit \u201c\u2068Two\u2069\u201d", "Renamed", { "One", "Renamed", "Loose", "Last" } },
        { 2, juce::KeyPress('e', 0, 'e'), "Edit \u201c\u2068Loose\u2069\u201d", "Renamed", { "One", "Two", "Renamed", "Last" } },
        { 1, juce::KeyPress('u', 0, 'u'), "Update \u201c\u2068Two\u2069\u201d", "", { "One", "Two @", "Loose", "Last" } },
        { 2, juce::KeyPress('u', 0, 'u'), "Update \u201c\u2068Loose\u2069\u201d", "", { "One", "Two", "Loose @", "Last" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        start(text);
        controller->loadPreset(3, TKQPresetController::undoableLoad, true);
        BrowserOverForms browser(controller);
        TKQPresetView& view = browser.view;
        ModalStack& stack = browser.stack;

        TKQPresetElement* row = view.getPresetList()->getHeaders()[0]->findShownRow(c.row);
        ASSERT_NE(row, nullptr);
        PointerEvents pointer(*row);
        row->mouseDown(pointer.down(50, 5));
        row->mouseUp(pointer.up(50, 5));
        EXPECT_EQ(controller->currentPresetIndex, c.row);
        ASSERT_TRUE(view.keyPressed(c.key));
        ASSERT_NE(stack.form, nullptr);
        EXPECT_EQ(dynamic_cast<TKQTextBlock&>(*stack.form->components[0]).paragraph->text(), c.title);
        if (auto* editForm = dynamic_cast<TKQPresetEditModal*>(stack.form.get()))
        {
            EXPECT_EQ(editForm->nameField->editor->text, controller->presets[c.row].name);
            EXPECT_EQ(editForm->notesField->editor->text, controller->presets[c.row].note);
            editForm->nameField->editor->selectAll();
            typeText(*editForm->nameField->editor, c.newName);
        }
        stack.form->submit();
        EXPECT_EQ(stack.form, nullptr) << "back in the browser";
        EXPECT_EQ(onDisk(), c.onDisk);
        if (c.onDisk.size() == 4)
        {
            EXPECT_EQ(controller->currentPresetIndex, c.row) << "the changed preset stays current";
        }
    }
}

// A Save over a damaged user file: it keeps the file's bytes beside it and starts a new file, or says in
// its error line why they could not be kept (every name for the copy taken, a full disk) and the file's
// path, staying open with the file byte for byte.
TEST_F(PresetFormActions, ASaveOverADamagedFileKeepsItsBytesOrSaysWhyNot)
{
    const std::string damaged = std::string(userText).substr(0, std::string(userText).size() - 40);
    const std::string shownPath = "~/Music/Quorvane/QvnUserPresets.json";
    const struct
    {
        const char* what;
        int takenNames;
        FaultyFileSystemCalls::Fault fault;
        std::string errorLine; // empty: saved
    } rows[] = {
        { "room and a free name", 0, { "none" }, "" },
        { "every name for the copy taken", keptDamagedCopies, { "none" },
          std::string(TKQPresetModal::keepAsideFailedMessage)
              + ": every name beside it for a copy (QvnUserPresets.json.damaged to QvnUserPresets.json.damaged.4) is taken\n" + shownPath },
        { "a full disk", 0, { "no room", FaultyFileSystemCalls::Step::none, 0, 0 },
          std::string(TKQPresetModal::keepAsideFailedMessage) + ": No space left on device\n" + shownPath },
        { "room for the copy only", 0, { "room for the copy", FaultyFileSystemCalls::Step::none, 0, damaged.size() },
          std::string(TKQPresetModal::writeFailedMessage) + ": No space left on device\n" + shownPath },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        start(damaged);
        for (int number = 0; number < row.takenNames; ++number)
            HostileEntries::writeFile(damagedCopyOf(folders.userFile(), number), "another version");
        requests.closes.clear();
        auto form = open<TKQPresetSaveModal>(save);
        typeText(*form->nameField->editor, "Fresh");
        {
            FaultyFileSystemCalls calls(row.fault);
            const ScopedFileSystemCalls installed(calls);
            form->submit();
        }
        EXPECT_EQ(errorLine(*form), row.errorLine);
        if (row.errorLine.empty())
        {
            EXPECT_EQ(requests.closes, std::vector<unsigned int>({ 1 }));
            EXPECT_EQ(PresetTestFolders::read(damagedCopyOf(folders.userFile())), damaged);
            EXPECT_EQ(controller->userFileNotice().kind, TKQPresetController::UserFileNotice::Kind::keptAside);
        }
        else
        {
            EXPECT_TRUE(requests.closes.empty());
            EXPECT_EQ(userFileText(), damaged);
            // The column is placed again around the lines: all of it stays in the form.
            for (const auto& child : form->components)
                EXPECT_TRUE(juce::Rectangle<int>(0, 0, 453, 312).contains(child->getBoundsInParent())) << child->getBoundsInParent().toString();
        }
        std::filesystem::remove_all(folders.userFolder());
    }
}
