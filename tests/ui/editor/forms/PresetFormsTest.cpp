#include "PresetFormFixture.h"

#include "base/DamagedFileCopies.h"
#include "base/HostileEntries.h"
#include "base/RepeatedText.h"
#include "ui/controls/widgets/TKQClipboard.h"
#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
class PresetForms : public PresetFormFixture
{
};

bool isFloating(const juce::Component& c) { return static_cast<bool>(c.getProperties().getWithDefault("floating", false)); }

TKQTextButtonRow& buttonRowOf(const TKQPresetModal& form)
{
    for (const auto& c : form.components)
        if (auto* row = dynamic_cast<TKQTextButtonRow*>(c.get()))
            return *row;
    throw std::logic_error("form without a button row");
}

std::string titleOf(const TKQPresetModal& form)
{
    return dynamic_cast<TKQTextBlock&>(*form.components.front()).paragraph->text();
}

// Every Skia layer of the tree painted where the column put it, clipped to its own size, parents first.
void paintTree(juce::Component& root, juce::Component& parent, SkCanvas* canvas)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (!child->isVisible())
            continue;
        if (auto* layer = dynamic_cast<juce::TKQSkiaComponent*>(child))
        {
            const auto origin = root.getLocalPoint(child, juce::Point<int>());
            layer->scaffold->bounds = { 0, 0, child->getWidth(), child->getHeight() };
            canvas->save();
            canvas->translate(static_cast<float>(origin.x), static_cast<float>(origin.y));
            canvas->clipRect(SkRect::MakeWH(static_cast<float>(child->getWidth()), static_cast<float>(child->getHeight())));
            if (const auto painter = layer->scaffold->loadPainter())
                painter->paint(canvas);
            canvas->restore();
        }
        paintTree(root, *child, canvas);
    }
}
} // namespace

// Sizes as built, in column order, and the Tab order, per kind. The title is 280 wide and 12 taller
// than its text; the help link floats at (326, -28) beside the URL field.
TEST_F(PresetForms, ColumnsAndFocusOrdersPerKind)
{
    start();
    using R = juce::Rectangle<int>;
    const R title(0, 0, 280, 0), field(0, 0, 296, 34), toggle(0, 0, 300, 34), link(326, -28, 30, 24),
        error(0, 10, 400, 30), row(0, 0, 166, 40);
    struct Case
    {
        int kind;
        std::string title;
        std::vector<R> bounds;
        std::vector<bool> floating;
    };
    const Case cases[] = {
        { save, "Create New Preset", { title, field, field, toggle, field, link, error, row }, { 0, 0, 0, 0, 0, 1, 0, 0 } },
        { update, "Update \u201c\u2068Mine\u2069\u201d", { title, field, link, R(0, 12, 296, 0), row, error }, { 0, 0, 1, 0, 0, 1 } },
        { edit, "Edit \u201c\u2068Mine\u2069\u201d", { title, field, field, toggle, error, row }, { 0, 0, 0, 0, 0, 0 } },
        { remove, "Delete \u201c\u2068Mine\u2069\u201d?", { title, row, error }, { 0, 0, 1 } },
        { replace, "Replace \u201c\u2068Mine\u2069\u201d?", { title, row, error }, { 0, 0, 1 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        const auto form = open(request(c.kind, "u-1"));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(titleOf(*form), c.title);
        ASSERT_EQ(form->components.size(), c.bounds.size());
        for (size_t i = 0; i < c.bounds.size(); ++i)
        {
            auto& child = *form->components[i];
            EXPECT_EQ(child.getParentComponent(), form.get());
            EXPECT_EQ(isFloating(child), c.floating[i]) << i;
            R expected = c.bounds[i];
            auto* block = dynamic_cast<TKQTextBlock*>(&child);
            if (expected.getHeight() == 0 && block != nullptr)
                expected.setHeight(static_cast<int>(block->paragraph->laidOut()->getHeight() + (i == 0 ? 12.0f : 0.0f)));
            EXPECT_EQ(child.getBounds(), expected) << i;
        }

        // Tab order: text editors, the check box, then the two buttons.
        std::vector<juce::Component*> expectedOrder;
        for (const auto& child : form->components)
        {
            if (auto* labelled = dynamic_cast<TKQTextEditorWithLabel*>(child.get()))
                expectedOrder.push_back(labelled->editor.get());
            else if (auto* box = dynamic_cast<TKQComponentWithLabel<TKQTextButton>*>(child.get()))
                expectedOrder.push_back(box->component.get());
        }
        TKQTextButtonRow& buttons = buttonRowOf(*form);
        expectedOrder.push_back(buttons.buttons[0].get());
        expectedOrder.push_back(buttons.buttons[1].get());
        const auto traverser = form->createKeyboardFocusTraverser();
        EXPECT_EQ(traverser->getAllComponents(form.get()), expectedOrder);
        EXPECT_EQ(traverser->getDefaultComponent(form.get()), expectedOrder.front());
        // Tab from "Cancel" wraps to the first entry, Shift+Tab from the first to "Cancel".
        EXPECT_EQ(traverser->getNextComponent(expectedOrder.back()), expectedOrder.front());
        EXPECT_EQ(traverser->getPreviousComponent(expectedOrder.front()), expectedOrder.back());
        EXPECT_EQ(traverser->getNextComponent(expectedOrder.front()), expectedOrder[1]);
    }
}

// The column: centred at the golden section of the form, the fields 2 points in from the toggle's
// width, the help link right beside the URL field, its bottom level with the URL editor's.
TEST_F(PresetForms, ColumnPlacesTheHelpLinkBesideTheUrlField)
{
    start();
    const auto form = open<TKQPresetSaveModal>(save);
    ASSERT_NE(form, nullptr);
    int columnHeight = 0;
    for (const auto& child : form->components)
        if (!isFloating(*child))
            columnHeight += child->getBottom();
    const int top = static_cast<int>(std::round((312 - columnHeight) * 0.38196602));
    const int left = 77; // (453 - 300) / 2, rounded
    EXPECT_EQ(form->components.front()->getBoundsInParent().getTopLeft(), juce::Point<int>(left + 10, top));
    EXPECT_EQ(form->makeDefaultToggle->getBoundsInParent().getX(), left);
    EXPECT_EQ(form->nameField->getBoundsInParent().getX(), left + 2);

    const auto urlField = form->urlField->getBoundsInParent();
    const auto link = form->components[5]->getBoundsInParent();
    EXPECT_EQ(link.getX(), urlField.getRight());
    EXPECT_EQ(link.getBottom(), urlField.getY() + 4 + 26);
    // The error line and the buttons follow the URL field as if the link were not there.
    EXPECT_EQ(form->errorText->getBoundsInParent().getY(), urlField.getBottom() + 10);
    EXPECT_EQ(buttonRowOf(*form).getBoundsInParent().getY(), urlField.getBottom() + 40);
}

TEST_F(PresetForms, SaveAndEditFormsStartFromTheirPreset)
{
    start();
    const auto saveForm = open<TKQPresetSaveModal>(save);
    ASSERT_NE(saveForm, nullptr);
    EXPECT_EQ(saveForm->nameField->editor->text, "");
    EXPECT_EQ(saveForm->nameField->editor->placeholder, "New Preset");
    EXPECT_EQ(saveForm->nameField->editor->placeholderColour,
              lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::placeholderTextColourId));
    EXPECT_EQ(saveForm->notesField->editor->text, "");
    EXPECT_TRUE(saveForm->notesField->painter->showOptional);
    EXPECT_FALSE(saveForm->nameField->painter->showOptional);
    EXPECT_EQ(saveForm->makeDefaultToggle->component->getCurrentState(), 0u);
    TKQTextEditor& urlEditor = *saveForm->urlField->editor;
    EXPECT_EQ(urlEditor.text, url);
    EXPECT_TRUE(urlEditor.readOnly);
    EXPECT_TRUE(urlEditor.selectAllOnFocus);
    EXPECT_EQ(urlEditor.caretPosition, 0);
    EXPECT_EQ(urlEditor.selection, std::make_pair(0, 0));
    for (const auto* editor : { saveForm->nameField->editor.get(), saveForm->notesField->editor.get(), &urlEditor })
    {
        EXPECT_FALSE(editor->consumesReturnAndEscape);
        EXPECT_EQ(editor->scaffold->findColour(juce::TextEditor::backgroundColourId), lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::modalSurfaceColourId));
    }
    const auto& link = dynamic_cast<TKQClickableLink&>(*saveForm->components[5]);
    EXPECT_EQ(link.getUrl().toString(true), "https://www.quorvane.com/faq#copypaste");

    // "Mine" (u-1) has a note; "Second" (u-2) is the default.
    const auto mine = open<TKQPresetEditModal>(edit, "u-1");
    EXPECT_EQ(mine->nameField->editor->text, "Mine");
    EXPECT_EQ(mine->nameField->editor->placeholder, "");
    EXPECT_EQ(mine->notesField->editor->text, "warm");
    EXPECT_EQ(mine->notesField->editor->caretPosition, 0);
    EXPECT_EQ(mine->makeDefaultToggle->component->getCurrentState(), 0u);
    EXPECT_EQ(open<TKQPresetEditModal>(edit, "u-2")->makeDefaultToggle->component->getCurrentState(), 1u);

    // The share text breaks after "any" and ends with "preset.".
    const auto updateForm = open<TKQPresetUpdateModal>(update, "u-1");
    const auto& share = dynamic_cast<TKQTextBlock&>(*updateForm->components[3]);
    const auto* laidOut = share.paragraph->laidOut();
    EXPECT_EQ(juce::String(laidOut->lineText(0)).trimEnd(), "Copy and paste this URL into any");
    EXPECT_EQ(juce::String(laidOut->lineText(1)).trimEnd().upToFirstOccurrenceOf(" ", false, false), "Tessaline");
    EXPECT_TRUE(juce::String(share.paragraph->text()).trimEnd().endsWith("to this preset."));
}

// Bad requests: no kind throws, an unknown kind gives no form, a preset form without a uuid throws,
// an unknown uuid titles "None" (Edit, which reads the note, throws).
TEST_F(PresetForms, RequestsThatBuildNoForm)
{
    start(R"({"TS3X": {"sections": [{"section": "User", "presets": [{"name": "", "uuid": "u-9"}]}]}})");
    EXPECT_THROW(open(TKQModalSettings { true, {} }), std::runtime_error);
    for (const int kind : { 5, 17, -1 })
        EXPECT_EQ(open(request(kind)), nullptr) << kind;
    for (const int kind : { update, edit, remove, replace })
        EXPECT_THROW(open(request(kind)), std::runtime_error) << kind;

    EXPECT_EQ(titleOf(*open(request(update, "gone"))), "Update \u201c\u2068None\u2069\u201d");
    EXPECT_EQ(titleOf(*open(request(remove, "u-9"))), "Delete \u201c\u2068None\u2069\u201d?");
    EXPECT_EQ(titleOf(*open(request(replace, "gone"))), "Replace \u201c\u2068None\u2069\u201d?");
    EXPECT_THROW(open(request(edit, "gone")), std::runtime_error);
}

// Return submits whatever the modifiers, from the form or from a text field, which passes it on;
// Return on a focused button clicks that button. Other keys are not the form's.
TEST_F(PresetForms, ReturnSubmitsFromAnyFieldAndClicksAFocusedButton)
{
    start();
    const auto form = open<TKQPresetEditModal>(edit, "u-3");
    const int modifiers[] = { 0, juce::ModifierKeys::shiftModifier, juce::ModifierKeys::commandModifier };
    for (const int mods : modifiers)
    {
        SCOPED_TRACE(mods);
        form->nameField->editor->text = "";
        form->nameField->editor->updateTextLayout();
        // An empty name is refused, so each Return shows the message instead of writing.
        const juce::KeyPress returnKey(juce::KeyPress::returnKey, mods, 0);
        EXPECT_EQ(deliverKey(*form->notesField->editor, returnKey), form.get());
        EXPECT_EQ(errorLine(*form), TKQPresetModal::nameRequiredMessage);
        form->errorText->paragraph.reset();
        EXPECT_TRUE(form->keyPressed(returnKey));
        EXPECT_EQ(errorLine(*form), TKQPresetModal::nameRequiredMessage);
        form->errorText->paragraph.reset();
    }
    EXPECT_FALSE(form->keyPressed(juce::KeyPress('a', 0, 'a')));
    EXPECT_FALSE(form->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(deliverKey(*form->notesField->editor, juce::KeyPress(juce::KeyPress::escapeKey)), nullptr);

    // Return on the check box toggles it, on "Cancel" cancels; neither submits.
    TKQTextButton& box = *form->makeDefaultToggle->component;
    EXPECT_EQ(deliverKey(box, juce::KeyPress(juce::KeyPress::returnKey)), &box);
    EXPECT_EQ(box.getCurrentState(), 1u);
    TKQTextButton& cancelButton = *buttonRowOf(*form).buttons[1];
    EXPECT_EQ(deliverKey(cancelButton, juce::KeyPress(juce::KeyPress::returnKey)), &cancelButton);
    EXPECT_EQ(requests.closes, std::vector<unsigned int>({ 1 }));
    EXPECT_EQ(errorLine(*form), "");
    EXPECT_EQ(cancelButton.getCurrentState(), 0u);
}

// The URL field takes no typing; Ctrl+A and Ctrl+C put the whole URL on the clipboard.
TEST_F(PresetForms, UrlFieldIsReadOnlyAndCopiesTheUrl)
{
    start();
    juce::String clipboard;
    TKQClipboard::ScopedReplacement replacement([&clipboard](const juce::String& text) { clipboard = text; },
                                                [&clipboard] { return clipboard; });
    const auto form = open<TKQPresetUpdateModal>(update, "u-1");
    TKQTextEditor& editor = *form->urlField->editor;
    typeText(editor, "xyz");
    editor.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
    EXPECT_EQ(editor.text, url);
    const int ctrl = juce::ModifierKeys::commandModifier;
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress('a', ctrl, 'a')));
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress('c', ctrl, 'c')));
    EXPECT_EQ(clipboard, url);
    EXPECT_EQ(editor.text, url);
}

// Forms in the light theme over the form colour: the Save form after a refused submit (error line
// shown), the Update form with its share text, the Edit form of the default preset (box checked).
TEST_F(PresetForms, FormGoldens)
{
    start();
    lookAndFeel->setDarkMode(0);
    const uint32_t surface = lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::modalSurfaceColourId) | 0xff000000u;

    const auto saveForm = open<TKQPresetSaveModal>(save);
    saveForm->submit();
    const auto updateForm = open<TKQPresetUpdateModal>(update, "u-1");
    const auto editForm = open<TKQPresetEditModal>(edit, "u-2");
    const std::pair<std::shared_ptr<TKQPresetModal>, const char*> shown[] = {
        { saveForm, "preset_form_save" },
        { updateForm, "preset_form_update" },
        { editForm, "preset_form_edit" },
    };
    for (const auto& [form, name] : shown)
    {
        SCOPED_TRACE(name);
        TestRaster raster(453, 312);
        raster.canvas()->clear(surface);
        paintTree(*form, *form, raster.canvas());
        EXPECT_GOLDEN(raster, name);
    }
}

namespace
{
// The user file with "u-1" named and noted as given.
std::string userFileWith(const std::string& name, const std::string& note)
{
    return R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": ")" + name + R"(", "note": ")" + note + R"(", "uuid": "u-1", "values": {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}},
        {"name": "Second", "uuid": "u-2", "values": {"0": 1, "1": 3, "2": 1, "3": 1, "4": 1}}]}]}})";
}

size_t titleLinesOf(const TKQPresetModal& form)
{
    return dynamic_cast<TKQTextBlock&>(*form.components.front()).paragraph->laidOut()->lineNumber();
}
} // namespace

// Every title naming a preset of a million characters quotes the start of the name, isolated, cut with "…" to
// two lines, and keeps what follows the quotes.
TEST_F(PresetForms, TitlesOfEveryFormBoundALongName)
{
    start(userFileWith(textOfBytes("lorem ipsum ", 1000000), "a note"));
    const struct
    {
        int kind;
        std::string lead, end;
    } cases[] = {
        { update, "Update \u201c\u2068lorem ipsum", "\u2069\u2026\u201d" },
        { edit, "Edit \u201c\u2068lorem ipsum", "\u2069\u2026\u201d" },
        { remove, "Delete \u201c\u2068lorem ipsum", "\u2069\u2026\u201d?" },
        { replace, "Replace \u201c\u2068lorem ipsum", "\u2069\u2026\u201d?" },
    };
    for (const auto& [kind, lead, end] : cases)
    {
        SCOPED_TRACE(lead);
        const auto form = open(request(kind, "u-1"));
        ASSERT_NE(form, nullptr);
        const std::string title = titleOf(*form);
        EXPECT_EQ(title.rfind(lead, 0), 0u);
        EXPECT_EQ(title.substr(title.size() - end.size()), end);
        EXPECT_LE(titleLinesOf(*form), 2u);
    }
}

// The Edit form of a preset with a name of 10,000 characters and a note of a megabyte: the title stays
// within two lines, every field and both buttons stay inside the form, the fields hold the whole texts,
// and Save writes them whole.
TEST_F(PresetForms, EditFormOfLongTextsKeepsItsFieldsInViewAndTheTextsWhole)
{
    const std::string name = textOfBytes("Long name ", 10000);
    const std::string note = textOfBytes("a long note ", 1000000);
    start(userFileWith(name, note));
    const auto form = open<TKQPresetEditModal>(edit, "u-1");
    ASSERT_NE(form, nullptr);
    EXPECT_LE(titleLinesOf(*form), 2u);
    for (const auto& child : form->components)
        EXPECT_TRUE(juce::Rectangle<int>(0, 0, 453, 312).contains(child->getBoundsInParent())) << child->getBoundsInParent().toString();
    EXPECT_EQ(form->nameField->editor->text.toStdString(), name);
    EXPECT_EQ(form->notesField->editor->text.toStdString(), note);

    TKQTextEditor& notes = *form->notesField->editor;
    notes.moveCaretTo(notes.getTotalNumChars(), false);
    notes.insertTextAtCaret("!");
    form->submit();
    EXPECT_EQ(requests.closes, std::vector<unsigned int>({ 1u }));
    EXPECT_EQ(controller->getPresetName("u-1").value().toStdString(), name);
    EXPECT_EQ(controller->getPresetNote("u-1").value().toStdString(), note + "!");
    EXPECT_NE(userFileText().find(note + "!"), std::string::npos);
}

// The Edit form of a preset named with 10,000 characters, in the light theme: a two-line title, the
// name field scrolled to its start, the note, the box and both buttons in view.
TEST_F(PresetForms, LongNameEditFormGolden)
{
    start(userFileWith(textOfBytes("Long name ", 10000), "warm"));
    lookAndFeel->setDarkMode(0);
    const uint32_t surface = lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::modalSurfaceColourId) | 0xff000000u;
    const auto form = open<TKQPresetEditModal>(edit, "u-1");
    TestRaster raster(453, 312);
    raster.canvas()->clear(surface);
    paintTree(*form, *form, raster.canvas());
    EXPECT_GOLDEN(raster, "preset_form_edit_long_name");
}

// The Edit form of a preset named under a right-to-left override, light and dark (a form keeps its colours): the
// title's closing quote stays after the name, the name field shows the name as the override draws it, and the
// note field its tab as a space.
TEST_F(PresetForms, OverrideInTheNameEditFormGolden)
{
    start(userFileWith("\xe2\x80\xae" "override", "Cell A\\tCell B"));
    for (const int mode : { 0, 1 })
    {
        SCOPED_TRACE(mode);
        lookAndFeel->setDarkMode(mode);
        const uint32_t surface = lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::modalSurfaceColourId) | 0xff000000u;
        const auto form = open<TKQPresetEditModal>(edit, "u-1");
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->notesField->editor->text, "Cell A\tCell B");
        TestRaster raster(453, 312);
        raster.canvas()->clear(surface);
        paintTree(*form, *form, raster.canvas());
        EXPECT_GOLDEN(raster, "preset_form_edit_override");
    }
    lookAndFeel->setDarkMode(0);
}

// The Edit form of a preset named and noted in Arabic and Hebrew, and of one named and noted with emoji
// around Latin and Hebrew, light and dark, at 100 % and 200 %: the title quotes the name, both fields
// show their whole texts, right to left where they are, and every emoji in colour. Forms keep their
// colours in either theme.
TEST_F(PresetForms, RightToLeftEditFormGoldens)
{
    const std::string name = "\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645";
    const std::string note = "\u05e6\u05dc\u05d9\u05dc \u05d7\u05dd 2024, warm";
    const std::string emojiName = "Warm \U0001F600 Bus \u2764\uFE0F";
    const std::string emojiNote = "\u05e9\u05dc\u05d5\u05dd \U0001F44D\U0001F3FD \U0001F1E9\U0001F1EA night";
    start(R"({"TS3X": {"sections": [{"section": "User", "presets": [
        {"name": ")" + name + R"(", "note": ")" + note + R"(", "uuid": "u-1", "values": {"0": 1, "1": 4, "2": 3, "3": 1, "4": 2}},
        {"name": "Second", "uuid": "u-2", "values": {"0": 1, "1": 3, "2": 1, "3": 1, "4": 1}},
        {"name": ")" + emojiName + R"(", "note": ")" + emojiNote + R"(", "uuid": "u-3", "values": {"0": 1, "1": 3, "2": 1, "3": 1, "4": 1}}]}]}})");
    struct Case
    {
        const char* uuid;
        int mode;
        float scale;
        const char* golden;
    };
    const Case cases[] = {
        { "u-1", 0, 1.0f, "preset_form_edit_rtl" },
        { "u-1", 1, 1.0f, "preset_form_edit_rtl" },
        { "u-1", 0, 2.0f, "preset_form_edit_rtl_200" },
        { "u-1", 1, 2.0f, "preset_form_edit_rtl_200" },
        { "u-3", 0, 1.0f, "preset_form_edit_emoji" },
        { "u-3", 1, 1.0f, "preset_form_edit_emoji" },
        { "u-3", 0, 2.0f, "preset_form_edit_emoji_200" },
        { "u-3", 1, 2.0f, "preset_form_edit_emoji_200" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.golden);
        lookAndFeel->setDarkMode(c.mode);
        const uint32_t surface = lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::modalSurfaceColourId) | 0xff000000u;
        const auto form = open<TKQPresetEditModal>(edit, c.uuid);
        ASSERT_NE(form, nullptr);
        const bool emoji = std::string(c.uuid) == "u-3";
        EXPECT_EQ(form->nameField->editor->getPainter()->text.load()->text(), emoji ? emojiName : name);
        EXPECT_EQ(form->notesField->editor->getPainter()->text.load()->text(), emoji ? emojiNote : note);
        TestRaster raster(int(453 * c.scale), int(312 * c.scale));
        raster.canvas()->clear(surface);
        raster.canvas()->scale(c.scale, c.scale);
        paintTree(*form, *form, raster.canvas());
        EXPECT_GOLDEN(raster, c.golden);
    }
    lookAndFeel->setDarkMode(0);
}

// The Save form whose save over a damaged user file found every name for the copy taken, in the light
// theme: the reason and the path wrap in the error line and the column is placed around them.
TEST_F(PresetForms, SaveFormWithAReasonAndAPathGolden)
{
    start(std::string(userText).substr(0, std::string(userText).size() - 40));
    for (int number = 0; number < keptDamagedCopies; ++number)
        HostileEntries::writeFile(damagedCopyOf(folders.userFile(), number), "another version");
    lookAndFeel->setDarkMode(0);
    const uint32_t surface = lookAndFeel->findPaletteColour(juce::TKQLookAndFeel::modalSurfaceColourId) | 0xff000000u;
    const auto form = open<TKQPresetSaveModal>(save);
    typeText(*form->nameField->editor, "Fresh");
    form->submit();
    TestRaster raster(453, 312);
    raster.canvas()->clear(surface);
    paintTree(*form, *form, raster.canvas());
    EXPECT_GOLDEN(raster, "preset_form_save_keep_aside_failed");
}
