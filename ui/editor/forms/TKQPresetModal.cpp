/*
 * Provides the building blocks of the preset forms and the handling they have in common. The add
 * and make methods create fields and append them to components, in stacking order, and the parts
 * that take keys to focusOrder, in Tab order, so the order of the calls decides both. Return and
 * the primary button lead to submit(), Cancel to cancel(). Write results go through written(),
 * which puts a failure on the error line; that line must have been added first, or the message is
 * not shown.
 */
#include "ui/editor/forms/TKQPresetModal.h"

#include "ui/controls/TKQPresetFormRequest.h"

#include "ui/controls/input/keys.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/text/TKQBoundedText.h"

#include "base/EntryProblem.h"
#include "product/ProductDefinition.h"

#include <algorithm>

namespace
{
constexpr float titleWidth = 280.0f;
// A title naming a preset never takes more lines, so the fields and buttons below stay in the form.
constexpr size_t titleLines = 2;
// Width of a labelled text field; the help link floats just past it.
constexpr int fieldWidth = 296;
// Width of the error line: a reason and a path take a few lines of it.
constexpr int errorWidth = 400;

TKQTextStyle whiteText(TKQFontKind kind, TKQTextAlign alignment, float size)
{
    return TKQTextStyle(kind, 0xffffffff, alignment, 0xff111111, 0, size);
}

// Hands the block's paragraph, laid out at width, to its painter; the block's height follows the text.
void publish(TKQTextBlock& block, float width, int x, int y, int blockWidth, float extraHeight)
{
    // The layout precedes the bounds because the height is taken from it. The extra height lies
    // below the text and pushes the next field down.
    block.paragraph->layout(width);
    block.setBounds(x, y, blockWidth, static_cast<int>(block.paragraph->laidOut()->getHeight() + extraHeight));
    std::shared_ptr<TKQParagraph> handed = block.paragraph;
    block.getPainter()->setParagraph(std::move(handed));
}

// Caret at the start, nothing selected, text and caret republished.
void resetCaret(TKQTextEditor& editor)
{
    editor.caretPosition = 0;
    editor.selection = { 0, 0 };
    editor.updateTextLayout();
}
} // namespace

TKQPresetModal::PresetKeyboardFocusTraverser::PresetKeyboardFocusTraverser(const std::vector<std::shared_ptr<juce::Component>>& order)
    : focusOrder(order)
{
}

juce::Component* TKQPresetModal::PresetKeyboardFocusTraverser::getDefaultComponent(juce::Component*)
{
    return focusOrder.empty() ? nullptr : focusOrder.front().get();
}

// Goes by list position alone and, unlike the generic form's traverser, does not skip disabled
// entries. In a list A, B, C the step after C is A, and a component outside the list also leads to
// A.
juce::Component* TKQPresetModal::PresetKeyboardFocusTraverser::getNextComponent(juce::Component* current)
{
    if (focusOrder.empty())
        return current;
    const auto found = std::find_if(focusOrder.begin(), focusOrder.end(), [current](const auto& entry) { return entry.get() == current; });
    if (found == focusOrder.end() || found + 1 == focusOrder.end())
        return focusOrder.front().get();
    return (found + 1)->get();
}

juce::Component* TKQPresetModal::PresetKeyboardFocusTraverser::getPreviousComponent(juce::Component* current)
{
    if (focusOrder.empty())
        return current;
    const auto found = std::find_if(focusOrder.begin(), focusOrder.end(), [current](const auto& entry) { return entry.get() == current; });
    // The mirror image: the first entry and a component outside the list both lead to the last
    // one.
    if (found == focusOrder.end() || found == focusOrder.begin())
        return focusOrder.back().get();
    return (found - 1)->get();
}

std::vector<juce::Component*> TKQPresetModal::PresetKeyboardFocusTraverser::getAllComponents(juce::Component*)
{
    std::vector<juce::Component*> all;
    for (const auto& entry : focusOrder)
        all.push_back(entry.get());
    return all;
}

// Only keeps what it is given; the fields come from later calls to the add and make methods.
TKQPresetModal::TKQPresetModal(std::shared_ptr<TKQPresetController> presetController, juce::String url,
                               TKQModalSettings settings, const PresetValues& values)
    : controller(std::move(presetController)), parameterValues(values), presetUrl(std::move(url)), modalSettings(std::move(settings))
{
    placeAtGoldenSection = true;
}

TKQPresetModal::~TKQPresetModal() = default;

void TKQPresetModal::cancel() { closeRequested.emit(1); }

void TKQPresetModal::showError(const std::string& message)
{
    // A form without an error line has nowhere to show the message, so it is dropped.
    if (errorText == nullptr)
        return;
    TKQTextBlock& line = *errorText;
    // publish() gave the previous paragraph to the painter as a shared pointer, so each message is
    // written into a paragraph of its own.
    line.paragraph = std::make_shared<TKQParagraph>();
    line.paragraph->reset(false);
    line.textStyle = whiteText(TKQFontKind::textItalic, TKQTextAlign::centre, 14.0f);
    TKQTextBlock::setText(line, message);
    const int width = line.getWidth();
    // The column kept 10 + 30 = 40 points for this line. A single line of text 16 points high
    // needs 6 + 16 + 18 = 40 as well, so nothing below has to move.
    publish(line, static_cast<float>(width), 0, 6, width, 18.0f);
    // A reason and a path take more lines than the column kept for the line: it is placed again.
    if (line.paragraph->laidOut()->lineNumber() > 1)
        resized();
}

// The causes are tried from the most specific to the general one. A busy file and a foreign link
// have fixed texts without a path; then a problem with keeping the user's file aside wins over the
// error of the write itself.
std::string TKQPresetModal::failureMessage(const WriteOutcome& outcome, const TKQPresetController& controller)
{
    if (outcome.kind == WriteOutcome::Kind::busy)
        return fileBusyMessage;
    if (outcome.kind == WriteOutcome::Kind::foreignLink)
        return foreignLinkMessage;
    const std::filesystem::path file = controller.userPresetPath();
    const std::string& keepAside = controller.userFileNotice().keepAsideProblem;
    if (!keepAside.empty())
        return std::string(keepAsideFailedMessage) + ": " + keepAside + "\n" + pathAsShown(file);
    // Appended in steps: GCC 12 warns falsely about ": " + a temporary string.
    std::string message = writeFailedMessage;
    // Reason and path are each added only when present, so the result ranges from the bare message
    // to "message: reason" with the path on a line of its own.
    if (const std::string reason = entryProblem(file, outcome.error); !reason.empty())
        message.append(": ").append(reason);
    if (!file.empty())
        message.append("\n").append(pathAsShown(file));
    return message;
}

std::unique_ptr<juce::ComponentTraverser> TKQPresetModal::createKeyboardFocusTraverser()
{
    return std::make_unique<PresetKeyboardFocusTraverser>(focusOrder);
}

bool TKQPresetModal::keyPressed(const juce::KeyPress& key)
{
    // Keys other than Return are reported as unused, so Escape can reach the viewer that holds the
    // form.
    if (TKQKeys::keyFor(key) != TKQKeys::Key::returnKey)
        return false;
    submit();
    return true;
}

void TKQPresetModal::addTitle(const juce::String& text)
{
    auto title = std::make_shared<TKQTextBlock>();
    title->textStyle = whiteText(TKQFontKind::textBold, TKQTextAlign::centre, 17.0f);
    TKQTextBlock::setText(*title, text.toStdString());
    // The 12 extra points are part of the block's height and so become the gap under the title.
    publish(*title, titleWidth, 0, 0, static_cast<int>(titleWidth), 12.0f);
    components.push_back(title);
}

void TKQPresetModal::addTitleNaming(const std::string& lead, const juce::String& name, const std::string& trail)
{
    // Style and width must stay the same as those addTitle() lays out with, or the text fitted to
    // two lines here could wrap differently there.
    const TKQTextStyle style = whiteText(TKQFontKind::textBold, TKQTextAlign::centre, 17.0f);
    addTitle(juce::String::fromUTF8(
        TKQBoundedText::fit(lead + "\u201c", name, "\u201d" + trail, style, titleWidth, titleLines).c_str()));
}

std::shared_ptr<TKQTextEditorWithLabel> TKQPresetModal::makeTextEditorField(const std::string& label, bool optional)
{
    auto field = std::make_shared<TKQTextEditorWithLabel>(label, optional);
    TKQTextEditor& editor = *field->editor;
    editor.textStyle = whiteText(TKQFontKind::textRegular, TKQTextAlign::left, 18.0f);
    editor.scaffold->setColour(juce::TextEditor::backgroundColourId, formColour(juce::TKQLookAndFeel::modalSurfaceColourId));
    // Return and Escape travel on to the form and the modal viewer.
    editor.consumesReturnAndEscape = false;
    // The labelled field takes part in the layout, but the editor inside it goes into the Tab
    // order, as it is the one that takes the keys.
    components.push_back(field);
    focusOrder.push_back(field->editor);
    return field;
}

std::shared_ptr<TKQTextEditorWithLabel> TKQPresetModal::makeNameField(const juce::String& text, const juce::String& placeholder)
{
    auto field = makeTextEditorField("Preset Name", false);
    TKQTextEditor& editor = *field->editor;
    editor.text = text;
    editor.placeholder = placeholder;
    editor.placeholderColour = formColour(juce::TKQLookAndFeel::placeholderTextColourId);
    // Comes after the text is set: it publishes the new text, and a caret or selection left from
    // other text could point past its end.
    resetCaret(editor);
    return field;
}

std::shared_ptr<TKQTextEditorWithLabel> TKQPresetModal::makeNotesField(const juce::String& text)
{
    auto field = makeTextEditorField("Notes", true);
    field->editor->text = text;
    resetCaret(*field->editor);
    return field;
}

std::shared_ptr<TKQComponentWithLabel<TKQTextButton>> TKQPresetModal::makeToggleField(const std::string& label)
{
    auto box = std::make_shared<TKQTextButton>(0, 2);
    box->painterData().shape = TKQTextButton::CheckBox;
    box->painterData().outline = true;
    box->publishData();
    // A click changes the box's state, unlike the form's push buttons, which set this to false and
    // only report the click.
    box->cycleOnClick = true;
    box->setWantsKeyboardFocus(true);
    box->setMouseClickGrabsKeyboardFocus(true);
    auto field = std::make_shared<TKQComponentWithLabel<TKQTextButton>>(label, box, false);
    components.push_back(field);
    // The box is the Tab stop; its label only takes part in the layout.
    focusOrder.push_back(box);
    return field;
}

std::shared_ptr<TKQTextEditorWithLabel> TKQPresetModal::makeUrlField()
{
    auto field = makeTextEditorField("Preset URL", false);
    TKQTextEditor& editor = *field->editor;
    // Replaces the style makeTextEditorField() set, and has to do so before resetCaret() lays the
    // text out.
    editor.textStyle = whiteText(TKQFontKind::textItalic, TKQTextAlign::left, 16.0f);
    // The address cannot be edited but the field stays in the Tab order: reaching it selects the
    // whole text, ready to be copied.
    editor.readOnly = true;
    editor.selectAllOnFocus = true;
    editor.text = presetUrl;
    resetCaret(editor);

    auto link = std::make_shared<TKQClickableLink>();
    link->setLink("?", helpLinkUrl());
    // The form centres the link by its right edge, 296 + 30 + 30 = 356. In a column 296 wide it
    // moves by (296 - 356) * 0.5 = -30 and starts at 326 - 30 = 296, the field's right edge; a
    // wider column moves both alike. The y of -28 lifts it from the stacking height back beside
    // the field just added, so it must directly follow that field.
    link->setBounds(fieldWidth + 30, -28, 30, 24);
    // Without this the link would widen the column to 356, and its negative y would pull the
    // following fields up.
    link->getProperties().set("floating", true);
    components.push_back(link);
    return field;
}

void TKQPresetModal::addShareText()
{
    auto share = std::make_shared<TKQTextBlock>();
    // A fragment that does not end its line is followed by a space.
    std::string text;
    for (const std::string& fragment : { std::string("Copy and paste this URL into any\n"), productName,
                                         std::string("to instantly set all controls to this preset.") })
        text += fragment.back() == '\n' ? fragment : fragment + " ";
    TKQTextBlock::setText(*share, text);
    // The text wraps at 296 - 40 = 256 points, although the block itself is as wide as the fields.
    publish(*share, static_cast<float>(fieldWidth - 40), 0, 12, fieldWidth, 0.0f);
    components.push_back(share);
}

void TKQPresetModal::addErrorText() { addErrorBlock(false); }

void TKQPresetModal::addFloatingErrorText() { addErrorBlock(true); }

void TKQPresetModal::addErrorBlock(bool floating)
{
    errorText = std::make_shared<TKQTextBlock>();
    // showError() reads the width from here to wrap the message. The height holds room for one
    // line, so that a short message does not shift the buttons.
    errorText->setBounds(0, 10, errorWidth, 30);
    // A floating line takes no room and does not widen the column; a fixed one makes the column at
    // least 400 wide.
    if (floating)
        errorText->getProperties().set("floating", true);
    components.push_back(errorText);
}

void TKQPresetModal::addButtonRow(const std::string& primaryLabel)
{
    auto row = std::make_shared<TKQTextButtonRow>();
    const uint32_t surface = formColour(juce::TKQLookAndFeel::modalSurfaceColourId);
    const uint32_t primaryFill = juce::Colour(surface).interpolatedWith(juce::Colours::white, 0.2f).getARGB();
    const std::string labels[] = { primaryLabel, "Cancel" };
    // The id is also the index into labels: 0 is the primary button, 1 is Cancel. Both join the
    // Tab order in that sequence, after whatever was added before the row.
    for (unsigned int id = 0; id < 2; ++id)
    {
        auto button = std::make_shared<TKQTextButton>(id, 2);
        button->setText(labels[id], whiteText(TKQFontKind::textRegular, TKQTextAlign::centre, 14.0f), false);
        button->painterData().shape = TKQTextButton::RoundedRect;
        button->painterData().outline = true;
        button->publishData();
        button->cycleOnClick = false;
        button->setWantsKeyboardFocus(true);
        button->scaffold->setColour(TKQTextButton::outlineOffColourId, 0xb2ffffff);
        // Only the primary button is lightened; Cancel has the surface colour as its fill and
        // shows by its outline.
        button->scaffold->setColour(TKQTextButton::fillOffColourId, id == 0 ? primaryFill : surface);
        if (id == 0)
            button->clicked.connect(&TKQPresetModal::primaryClicked, this);
        else
            button->clicked.connect(&TKQPresetModal::cancelClicked, this);
        row->addButton(button);
        focusOrder.push_back(button);
    }
    components.push_back(row);
}

QVNChecked<juce::String> TKQPresetModal::getSettingText(int key) const
{
    const auto found = modalSettings.values.find(key);
    // A missing key gives an invalid result, which callers can tell from a setting that is present
    // but empty.
    if (found == modalSettings.values.end())
        return {};
    return found->second.toString();
}

juce::String TKQPresetModal::helpLinkUrl()
{
    // The site's root: the product page's scheme and host.
    const juce::String page(productPageURL);
    const int hostStart = page.indexOf("://") + 3;
    const int hostEnd = page.indexOfChar(hostStart, '/');
    return (hostEnd < 0 ? page : page.substring(0, hostEnd)) + "/faq#copypaste";
}

QVNChecked<unsigned int> TKQPresetModal::addressedPreset() const
{
    // The uuid is required. The list index only goes along with it when the request has one;
    // otherwise the preset is looked up by uuid alone.
    const auto uuid = getSettingText(TKQPresetFormKey::uuid);
    if (!uuid.isValid())
        return {};
    const auto index = modalSettings.values.find(TKQPresetFormKey::listIndex);
    if (index == modalSettings.values.end())
        return controller->findPresetIndex(uuid.value());
    return controller->findAddressedPreset(static_cast<unsigned int>(static_cast<int>(index->second)), uuid.value());
}

// Returns false only when a write was tried and did not go through, so true also means there was
// nothing to change: no preset to act on, or a box left unticked on a preset that is not the
// default.
bool TKQPresetModal::applyMakeDefault(QVNChecked<unsigned int> index, bool checked)
{
    if (!index.isValid())
        return true;
    if (checked)
        return written(controller->setFavorite(index.value()));
    if (index.value() != controller->defaultPresetIndex)
        return true;
    // Unticking the current default has to name another one: the first factory preset, or index 0
    // if there is none. With the kinds user, user, factory the fallback is 2.
    const auto& presets = controller->presets;
    const auto factory = std::find_if(presets.begin(), presets.end(),
                                      [](const TKPresetRecord& preset) { return preset.fileKind == TKPresetFileKind::factory; });
    const auto fallback = factory == presets.end() ? 0u : static_cast<uint32_t>(factory - presets.begin());
    return written(controller->setFavorite(fallback));
}

bool TKQPresetModal::written(const WriteOutcome& outcome)
{
    // The error line follows the outcome's truth value and the result follows wasWritten(), so the
    // two are asked separately.
    if (!outcome)
        showError(failureMessage(outcome, *controller));
    return outcome.wasWritten();
}

void TKQPresetModal::primaryClicked(unsigned int, unsigned int) { submit(); }

void TKQPresetModal::cancelClicked(unsigned int, unsigned int) { cancel(); }

// Gives the packed ARGB value that styles and scaffolds take. It is a copy: a later colour change
// does not reach fields already built with it.
uint32_t TKQPresetModal::formColour(int32_t id) const { return findColour(id).getARGB(); }
