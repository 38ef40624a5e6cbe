/*
 * Shows one form at a time over a translucent backdrop and keeps the keyboard with it.
 * showContent() first clears the old form, then applies the settings, adds the new content and, if
 * closable, the close button, and finally hands over the focus. Closing is only requested here:
 * the button and Escape both emit closeRequested, and whoever is connected decides what follows. A
 * cleared form waits in retiredContent until the asynchronous update releases it.
 */
#include "ui/editor/forms/TKQModalViewer.h"

#include "ui/controls/input/keys.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/sk/SkBlendMode.h"
#include "ui/text/TKQTextStyle.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const closeGlyph = "\xee\xa4\x86"; // U+E906

// 0 at or below 0, 255 at or above 1, otherwise round to nearest with ties to even (0.5 gives 128).
uint32_t alphaByte(float alpha)
{
    if (alpha <= 0.0f)
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return static_cast<uint32_t>(std::nearbyint(alpha * 255.0f));
}
} // namespace

void TKQModalViewer::Painter::paint(SkCanvas* canvas)
{
    // Only the colour's lower 24 bits are used; the alpha comes from backdropAlpha, which is
    // atomic because painting may run off the message thread.
    const uint32_t surface = scaffold != nullptr ? scaffold->findColour(juce::TKQLookAndFeel::modalSurfaceColourId) : 0;
    canvas->drawColor((alphaByte(backdropAlpha.load()) << 24) | (surface & 0x00ffffffu), SkBlendMode::kSrc);
}

TKQModalViewer::TKQModalViewer()
    : closeButton(std::make_shared<TKQTextButton>(0, 1)), painter(std::make_shared<Painter>())
{
    closeButton->cycleOnClick = false;
    const uint32_t glyphColour = closeButton->scaffold->findColour(juce::TKQLookAndFeel::modalGlyphColourId);
    closeButton->setText(closeGlyph, TKQTextStyle(TKQFontKind::symbols, glyphColour, TKQTextAlign::centre, 0xff111111, 0, 21.0f), false);
    closeButton->painterData().shape = TKQTextButton::RoundedRect;
    closeButton->publishData();
    closeButton->setStoredTip("Dismiss");
    closeButton->clicked.connect(&TKQModalViewer::closeButtonClicked, this);

    painter->scaffold = scaffold.get();
    setPainter(painter);
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(false);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

TKQModalViewer::~TKQModalViewer()
{
    // The listener and the pending update go first, so neither can call into a viewer that is
    // being destroyed.
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    cancelPendingUpdate();
    removeAllChildren();
}

void TKQModalViewer::closeButtonClicked(unsigned int, unsigned int) { closeRequested.emit(); }

void TKQModalViewer::clearContent()
{
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        removeChildComponent(i);
    ownedChildren.clear();
    settings = {};
    // The move leaves content null at once while the component itself lives on. Several clears
    // before the update runs collect here and are released together.
    if (content != nullptr)
        retiredContent.push_back(std::move(content));
    triggerAsyncUpdate();
    content.reset();
}

void TKQModalViewer::setSettings(const ModalSettings& newSettings)
{
    settings = newSettings;
    closeButton->setVisible(settings.closable);
    repaint();
    scaffold->markPaintDirty();
}

void TKQModalViewer::showContent(std::shared_ptr<juce::Component> component, const ModalSettings& newSettings)
{
    clearContent();
    setSettings(newSettings);

    content = std::move(component);
    if (content != nullptr)
    {
        // The content goes in before the close button: it must be child 0, the one resized()
        // stretches, and the button has to lie in front of it.
        ownedChildren.push_back(content);
        addAndMakeVisible(content.get());
        // The setBounds below calls resized() only when the size changes, so content shown in a
        // viewer that already has its size needs its bounds here.
        if (getWidth() > 0 && getHeight() > 0)
            content->setBounds(getLocalBounds());
    }
    if (settings.closable)
    {
        for (auto& animation : closeButton->getPainter()->animations)
            animation.requestStop();
        closeButton->publishData();
        ownedChildren.push_back(closeButton);
        addAndMakeVisible(closeButton.get());
    }

    setBounds(0, 0, 453, 312);
    // Comes after the viewer's own bounds: without content the button is child 0 and resized()
    // would have stretched it.
    closeButton->setBounds(closeButtonX, closeButtonY, closeButtonSize, closeButtonSize);
    setVisible(true);
    shown = true;
    if (isShowing())
    {
        if (content != nullptr)
            content->grabKeyboardFocus();
        else
            grabKeyboardFocus();
    }
}

void TKQModalViewer::clearRetiredContent() { retiredContent.clear(); }

void TKQModalViewer::handleAsyncUpdate() { clearRetiredContent(); }

bool TKQModalViewer::keyPressed(const juce::KeyPress& key)
{
    // Escape is taken before the content sees it, but only in a closable viewer; otherwise it goes
    // to the content like other keys.
    if (settings.closable && TKQKeys::keyFor(key) == TKQKeys::Key::escape)
    {
        closeRequested.emit();
        return true;
    }
    return content != nullptr && content->keyPressed(key);
}

void TKQModalViewer::globalFocusChanged(juce::Component* focused)
{
    // Focus on the viewer itself or on its descendants is left alone, so the grab below, which
    // lands on the content, does not set off another one.
    if (shown && content != nullptr && focused != nullptr && focused != this && !isParentOf(focused) && isShowing()
        && focused->getTopLevelComponent() == getTopLevelComponent())
        content->grabKeyboardFocus();
}

void TKQModalViewer::resized()
{
    if (getNumChildComponents() > 0)
        getChildComponent(0)->setBounds(getLocalBounds());
}
