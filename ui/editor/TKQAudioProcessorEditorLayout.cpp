// The window's layout: the parameter controls in their containers, the overlays, toolbars, task buttons and
// preset view stacked in the content root, and the signals that tie them to the editor. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/controls/TKQControlFactory.h"

#include "product/ProductInterfaceTables.h"
#include "product/ProductParamDefinitions.h"

#include <map>

namespace
{
juce::Rectangle<int> integerBounds(const TKRect& r)
{
    return { static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height) };
}

struct PlacedControl
{
    std::shared_ptr<juce::Component> component;
    const TKParamSpec* definition = nullptr;
};
} // namespace

void TKQAudioProcessorEditor::buildControls()
{
    for (auto* container : { &advancedPane, &contentRoot, &mainPane, &sidebar, &bottomBar })
        container->setInterceptsMouseClicks(false, true);

    mainPane.setBounds(integerBounds(layoutRects.at(0)));
    advancedPane.setBounds(integerBounds(layoutRects.at(1)));
    sidebar.setBounds(integerBounds(layoutRects.at(2)));
    bottomBar.setBounds(integerBounds(layoutRects.at(5)));
    backgroundLayout.setBounds(0, 0, baseWidth, baseHeight);
    advancedBackgroundLayout.setBounds(0, 0, baseWidth, baseHeight);

    // Controls, by parameter; the first control of a display row keeps the row.
    std::map<int, PlacedControl> byRow;
    for (uint32_t i = 0; i < juce::TKQAudioProcessor::numParameters;)
    {
        const TKParamSpec& definition = paramDefinitions.at(i);
        TKQBuiltControl built = buildControl(processor.parameters, paramDefinitions, i, &sketchHost);
        i += built.parameterCount;
        if (built.component == nullptr)
            continue;
        if (definition.controlKind == 11)
        {
            controls.insert(controls.end(), built.parts.begin(), built.parts.end());
            continue;
        }
        built.component->setBounds(integerBounds(definition.bounds));
        for (auto& part : built.parts)
        {
            part->popupSignal.connect(&TKQPopupMenuHandler::setPopupMenuOpen, this);
            part->abSignal.connect(&TKQAudioProcessorEditor::onABAction, this);
            controls.push_back(part);
        }
        byRow.try_emplace(definition.displayRow, PlacedControl { built.component, &definition });
    }

    for (auto& [row, placed] : byRow)
    {
        juce::Component* container = nullptr;
        switch (placed.definition->placement)
        {
        case 0: container = &mainPane; break;
        case 1: container = &sidebar; break;
        case 2:
        case 3: container = &advancedPane; break;
        case 4: container = extraContainers.at(static_cast<size_t>(placed.definition->containerIndex)).get(); break;
        case 5: container = &bottomBar; break;
        default: break;
        }
        if (container == nullptr)
            continue;
        placed.component->setTopLeftPosition(placed.component->getX() - container->getX(),
                                             placed.component->getY() - container->getY());
        if (auto* meta = dynamic_cast<juce::TKQMetaComponent*>(container))
            meta->ownedChildren.push_back(placed.component);
        container->addAndMakeVisible(*placed.component);
    }

    const int32_t keyEntryMode = static_cast<int32_t>(prefs.doubleClickKeyEntry.getValue());
    const bool scrolling = prefs.scrolling.getValue() != TKQUserPrefs::Scrolling::disabled;
    const bool tooltips = prefs.tooltips.getValue() == TKQUserPrefs::Tooltips::enabled;
    const bool coarse = prefs.granularity.getValue() == TKQUserPrefs::Granularity::coarse;
    for (auto& control : controls)
    {
        const int32_t kind = control->getDefinition().controlKind;
        control->setKeyEntryMode(keyEntryMode);
        control->setMouseClickGrabsKeyboardFocus(keyEntryMode != 1);
        control->scrollEnabled.store((kind == 0 || kind == 6 || kind == 13) && scrolling);
        control->tooltipsEnabled.store(tooltips);
        control->coarseGranularity.store(coarse ? 1 : 0);
        sketchHost.controlsByIndex[control->getParameterIndex()] = control;
    }
    applyLanguageAndThemeToControls(getLanguage(), currentTheme());

    sketchHost.setBounds(0, 0, baseWidth, baseHeight);
    contentRoot.addAndMakeVisible(sketchHost);
    contentRoot.addChildComponent(advancedPane);
    contentRoot.addAndMakeVisible(mainPane);
    contentRoot.addAndMakeVisible(sidebar);

    hud = std::make_shared<TKQHUDControl>(hudSpec);
    hud->setBounds(integerBounds(hudSpec.bounds));
    hud->setLanguage(static_cast<int>(getLanguage()));
    for (auto& button : hud->buttons)
        button->tooltipsEnabled = tooltips;
    contentRoot.addAndMakeVisible(*hud);

    bannerToolbar = std::make_shared<TKQBannerToolbar>(toolbarItems);
    bannerToolbar->setBounds(integerBounds(layoutRects.at(5)));
    for (auto& [id, button] : bannerToolbar->buttons)
    {
        button->tooltipsEnabled = tooltips;
        const auto itemId = static_cast<unsigned int>(id);
        button->clicked.connect(&TKQAudioProcessorEditor::showMainMenu, this, itemId);
        button->altClicked.connect(&TKQAudioProcessorEditor::handleToolbarButtonAlt, this, itemId);
        button->commandClicked.connect(&TKQAudioProcessorEditor::handleToolbarButtonCommand, this, itemId);
    }
    contentRoot.addAndMakeVisible(*bannerToolbar);
    contentRoot.addAndMakeVisible(bottomBar);

    const juce::String lastPresetName = presetController->getPresetName(presetController->getLastPresetRecorded()).value();
    presetView = std::make_shared<TKQPresetView>(presetController);
    presetView->setBounds(integerBounds(layoutRects.at(3)));
    presetView->setWantsKeyboardFocus(false);
    presetView->popupMenuOpenChanged.connect(&TKQPopupMenuHandler::setPopupMenuOpen, this);
    presetView->modalRequested.connect(&TKQAudioProcessorEditor::showModal, this, PresetForm);
    presetView->closeRequested.connect(&TKQAudioProcessorEditor::popModalState, this);
    contentRoot.addChildComponent(*presetView);

    mainToolbar = std::make_shared<TKQMainToolbar>(processor.parameterManager.abState == 1, toolbarItems);
    mainToolbar->setBounds(integerBounds(layoutRects.at(4)));
    mainToolbar->setModified(presetController->modified);
    mainToolbar->setPresetName(lastPresetName, false);
    for (auto& [id, button] : mainToolbar->buttons)
    {
        button->tooltipsEnabled = tooltips;
        const auto itemId = static_cast<unsigned int>(id);
        button->clicked.connect(&TKQAudioProcessorEditor::showMainMenu, this, itemId);
        button->altClicked.connect(&TKQAudioProcessorEditor::handleToolbarButtonAlt, this, itemId);
        button->commandClicked.connect(&TKQAudioProcessorEditor::handleToolbarButtonCommand, this, itemId);
    }
    presetController->currentPresetNameChanged.connect(&TKQMainToolbar::setPresetName, mainToolbar.get());
    presetController->modifiedChanged.connect(&TKQMainToolbar::setModified, mainToolbar.get());
    contentRoot.addAndMakeVisible(*mainToolbar);

    // The current preset is the one the plug-in state recorded, found by its uuid: names need not be unique.
    if (const auto index = presetController->findPresetIndex(presetController->getLastPresetRecorded()); index.isValid())
    {
        presetController->loadPreset(index.value(), 0, false);
        bool modified = false;
        for (uint32_t i = 1; i < juce::TKQAudioProcessor::numParameters; ++i)
            modified = presetController->isParameterModified(i, processor.parameters.at(i)->getValue()) || modified;
        presetController->modified = modified;
        presetController->modifiedChanged.emit(modified);
    }

    taskButtons = std::make_shared<TKQTaskButtons>(toolbarItems);
    taskButtons->setBounds(integerBounds(layoutRects.at(2)));
    for (auto& [id, button] : taskButtons->buttons)
    {
        button->tooltipsEnabled = tooltips;
        button->clicked.connect(&TKQAudioProcessorEditor::handleHeaderButton, this, static_cast<TKTaskButtonId>(id));
    }
    contentRoot.addAndMakeVisible(*taskButtons);

    contentRoot.addAndMakeVisible(*focusOverlay);
    contentRoot.addChildComponent(*modalViewer);

    addAndMakeVisible(contentRoot);
    modalViewer->closeRequested.connect(&TKQAudioProcessorEditor::popModalState, this);
}
