/*
 * Builds the notice form: two centred text blocks and an OK button in a single column. request()
 * packs title and message into modal settings, and the constructor unpacks them again by the same
 * keys, so both sides must agree on the Key values. A click on OK and the Return key end in the
 * same signal, closeRequested with 1.
 */
#include "ui/editor/forms/TKQNoticeForm.h"

#include "ui/controls/input/keys.h"
#include "ui/render/TKQLookAndFeel.h"

namespace
{
constexpr float titleWidth = 300.0f;

std::string textOf(const TKQModalSettings& settings, int key)
{
    // Uses find, since operator[] on the map could not be used on const settings and a missing key
    // has to give empty text.
    const auto found = settings.values.find(key);
    return found == settings.values.end() ? std::string() : found->second.toString().toStdString();
}

std::shared_ptr<TKQTextBlock> textBlock(const std::string& text, TKQFontKind kind, float size, float width, int gap)
{
    auto block = std::make_shared<TKQTextBlock>();
    block->textStyle = TKQTextStyle(kind, 0xffffffff, TKQTextAlign::centre, 0xff111111, 0, size);
    TKQTextBlock::setText(*block, text);
    // The layout has to come first, because the block's height is read from the laid out
    // paragraph. The gap becomes the block's y, which the form counts as space above it when
    // stacking.
    block->paragraph->layout(width);
    block->setBounds(0, gap, static_cast<int>(width), static_cast<int>(block->paragraph->laidOut()->getHeight()));
    // A second shared pointer is moved to the painter, so the block keeps its own hold on the
    // paragraph.
    std::shared_ptr<TKQParagraph> handed = block->paragraph;
    block->getPainter()->setParagraph(std::move(handed));
    return block;
}
} // namespace

TKQModalSettings TKQNoticeForm::request(const std::string& title, const std::string& message)
{
    TKQModalSettings settings;
    settings.values[titleKey] = juce::String::fromUTF8(title.c_str());
    settings.values[messageKey] = juce::String::fromUTF8(message.c_str());
    return settings;
}

TKQNoticeForm::TKQNoticeForm(const TKQModalSettings& settings)
{
    placeAtGoldenSection = true;
    title = textBlock(textOf(settings, titleKey), TKQFontKind::textBold, 17.0f, titleWidth, 0);
    message = textBlock(textOf(settings, messageKey), TKQFontKind::textRegular, 14.0f, messageWidth, 12);

    auto row = std::make_shared<TKQTextButtonRow>();
    const uint32_t surface = findColour(juce::TKQLookAndFeel::modalSurfaceColourId).getARGB();
    okButton = std::make_shared<TKQTextButton>(0, 2);
    okButton->setText("OK", TKQTextStyle(TKQFontKind::textRegular, 0xffffffff, TKQTextAlign::centre, 0xff111111, 0, 14.0f), false);
    okButton->painterData().shape = TKQTextButton::RoundedRect;
    okButton->painterData().outline = true;
    okButton->publishData();
    okButton->cycleOnClick = false;
    okButton->setWantsKeyboardFocus(true);
    okButton->scaffold->setColour(TKQTextButton::outlineOffColourId, 0xb2ffffff);
    // The fill is the surface colour moved a fifth of the way to white, so the button stands out
    // from the form.
    okButton->scaffold->setColour(TKQTextButton::fillOffColourId, juce::Colour(surface).interpolatedWith(juce::Colours::white, 0.2f).getARGB());
    okButton->clicked.connect(&TKQNoticeForm::okClicked, this);
    row->addButton(okButton);
    row->setTopLeftPosition(0, 14);

    // Comes last, as the bounds must be set before the form lays the fields out; the list order is
    // the order from top to bottom.
    setComponents({ title, message, row });
}

bool TKQNoticeForm::keyPressed(const juce::KeyPress& key)
{
    // Other keys are reported as unused, so they can travel on to the parents.
    if (TKQKeys::keyFor(key) != TKQKeys::Key::returnKey)
        return false;
    closeRequested.emit(1);
    return true;
}

std::unique_ptr<juce::ComponentTraverser> TKQNoticeForm::createKeyboardFocusTraverser()
{
    // The button is the only stop: Tab in either direction wraps from it back to itself, and the
    // text blocks are passed over.
    return std::make_unique<GenericFormFocusTraverser>(std::vector<std::shared_ptr<juce::Component>> { okButton });
}

void TKQNoticeForm::okClicked(unsigned int, unsigned int) { closeRequested.emit(1); }
