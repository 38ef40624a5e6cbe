// The window's layout: the parameter controls in their containers, the overlays, toolbars, task buttons and
// preset view stacked in the content root, and the signals that tie them to the editor. Message thread.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/controls/kinds/TKQControlFactory.h"

#include "product/ProductInterfaceTables.h"
#include "product/ProductParamDefinitions.h"
#include "product/TKParamCodes.h"

#include <map>

namespace
{
juce::Rectangle<int> integerBounds(const TKRect& r)
{
    return { static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height) };
}

// What one display row keeps until it is placed: the component and the definition that names its
// container. The definition pointer owns nothing and points into paramDefinitions.
struct PlacedControl
{
    std::shared_ptr<juce::Component> component;
    const TKParamSpec* definition = nullptr;
};
} // namespace

// Children added later lie above earlier ones, so the order of the calls is the stacking order.
// The editor's own members must exist by now: focusOverlay and modalViewer are dereferenced here,
// not made.
void TKQAudioProcessorEditor::buildControls()
{
    // The panes need their bounds before any control is added, because addToContainer subtracts
    // the container's position from the control's.
    placePanes();
    buildParameterControls();

    // The content root's children, bottom first.
    sketchHost.setBounds(0, 0, baseWidth, baseHeight);
    contentRoot.addAndMakeVisible(sketchHost);
    // Added without being made visible, unlike the other panes.
    contentRoot.addChildComponent(advancedPane);
    contentRoot.addAndMakeVisible(mainPane);
    contentRoot.addAndMakeVisible(sidebar);
    addHud();
    addBannerToolbar();
    contentRoot.addAndMakeVisible(bottomBar);
    addPresetView();
    addMainToolbar();
    // Must follow addMainToolbar: the modified flag emitted at its end reaches the toolbar only
    // through the connection made there.
    loadRecordedPreset();
    addTaskButtons();
    contentRoot.addAndMakeVisible(*focusOverlay);
    contentRoot.addChildComponent(*modalViewer);

    addAndMakeVisible(contentRoot);
    modalViewer->closeRequested.connect(&TKQAudioProcessorEditor::popModalState, this);
    // Comes after everything above has been built, so that the preferences, language and theme
    // find all the components.
    applyPreferencesToComponents();
    applyLanguageAndThemeToControls(getLanguage(), currentTheme());
}

void TKQAudioProcessorEditor::placePanes()
{
    // The containers take no clicks themselves but let their children do so. A click on an empty
    // part of a pane thus reaches whatever lies beneath it, such as the sketch.
    for (auto* container : { &advancedPane, &contentRoot, &mainPane, &sidebar, &bottomBar })
        container->setInterceptsMouseClicks(false, true);

    // Entry 2 is used again for the task buttons and entry 5 for the banner toolbar, so changing
    // either moves both users.
    mainPane.setBounds(integerBounds(layoutRects.at(0)));
    advancedPane.setBounds(integerBounds(layoutRects.at(1)));
    sidebar.setBounds(integerBounds(layoutRects.at(2)));
    bottomBar.setBounds(integerBounds(layoutRects.at(5)));
    backgroundLayout.setBounds(0, 0, baseWidth, baseHeight);
    advancedBackgroundLayout.setBounds(0, 0, baseWidth, baseHeight);
}

void TKQAudioProcessorEditor::buildParameterControls()
{
    // Controls, by parameter; the first control of a display row keeps the row.
    std::map<int, PlacedControl> byRow;
    for (uint32_t i = 0; i < juce::TKQAudioProcessor::numParameters;)
    {
        const TKParamSpec& definition = paramDefinitions.at(i);
        TKQBuiltControl built = buildControl(processor.parameters, paramDefinitions, i, &sketchHost);
        // One built control may cover several parameters: with i at 4 and a count of 3, the next
        // round starts at 7. The count must be at least 1, also when no component comes back, or
        // the loop would not move on.
        i += built.parameterCount;
        if (built.component == nullptr)
            continue;
        // Blank entries get no bounds, signals or container. Their parts are still listed, so they
        // reach controlsByIndex below.
        if (definition.controlKind == TKControlKind::blank)
        {
            controls.insert(controls.end(), built.parts.begin(), built.parts.end());
            continue;
        }
        // These bounds are in the content root's coordinates for now; addToContainer makes them
        // relative to the container.
        built.component->setBounds(integerBounds(definition.bounds));
        for (auto& part : built.parts)
        {
            part->popupSignal.connect(&TKQPopupMenuHandler::setPopupMenuOpen, this);
            part->abSignal.connect(&TKQAudioProcessorEditor::onABAction, this);
            controls.push_back(part);
        }
        // A later component of a row already taken is not placed in any container, though its
        // parts stay in controls with their signals connected.
        byRow.try_emplace(definition.displayRow, PlacedControl { built.component, &definition });
    }

    // The map runs by ascending row number, so within a container a higher row is added later and
    // lies above a lower one. A placement without a container is passed over.
    for (auto& [row, placed] : byRow)
        if (juce::Component* container = containerFor(*placed.definition))
            addToContainer(placed.component, *container);
    // Where several controls carry the same parameter index, the last one in the list keeps the
    // entry.
    for (auto& control : controls)
        sketchHost.controlsByIndex[control->getParameterIndex()] = control;
}

// Null means that the control has no place in the window, and the caller leaves it out.
juce::Component* TKQAudioProcessorEditor::containerFor(const TKParamSpec& definition)
{
    switch (definition.placement)
    {
    case TKPlacement::mainPanel: return &mainPane;
    case TKPlacement::sidebar: return &sidebar;
    case TKPlacement::advanced:
    case TKPlacement::advancedAlt: return &advancedPane;
    // An index outside the list throws instead of reading past its end; a negative one turns into
    // a huge size_t and throws as well.
    case TKPlacement::extraContainer: return extraContainers.at(static_cast<size_t>(definition.containerIndex)).get();
    case TKPlacement::bottomBar: return &bottomBar;
    default: return nullptr;
    }
}

void TKQAudioProcessorEditor::addToContainer(const std::shared_ptr<juce::Component>& component, juce::Component& container)
{
    // A control at x 300 going into a container at x 240 gets x 60. This holds only while both
    // positions are measured from the same origin.
    component->setTopLeftPosition(component->getX() - container.getX(), component->getY() - container.getY());
    // JUCE does not own a child added by reference, so a meta component keeps a shared pointer to
    // it. With another kind of container, something else has to keep the component alive.
    if (auto* meta = dynamic_cast<juce::TKQMetaComponent*>(&container))
        meta->ownedChildren.push_back(component);
    container.addAndMakeVisible(*component);
}

void TKQAudioProcessorEditor::addHud()
{
    hud = std::make_shared<TKQHUDControl>(hudSpec);
    hud->setBounds(integerBounds(hudSpec.bounds));
    hud->setLanguage(static_cast<int>(getLanguage()));
    contentRoot.addAndMakeVisible(*hud);
}

// Binds each button's map key to its three click signals, so one handler per kind of click serves
// both toolbars and tells the buttons apart by the id.
void TKQAudioProcessorEditor::connectToolbarButtons(TKQToolbar& toolbar)
{
    for (auto& [id, button] : toolbar.buttons)
    {
        const auto itemId = static_cast<unsigned int>(id);
        button->clicked.connect(&TKQAudioProcessorEditor::showMainMenu, this, itemId);
        button->altClicked.connect(&TKQAudioProcessorEditor::handleToolbarButtonAlt, this, itemId);
        button->commandClicked.connect(&TKQAudioProcessorEditor::handleToolbarButtonCommand, this, itemId);
    }
}

void TKQAudioProcessorEditor::addBannerToolbar()
{
    bannerToolbar = std::make_shared<TKQBannerToolbar>(toolbarItems);
    // The same rectangle as bottomBar, which buildControls adds afterwards and which therefore
    // lies on top. The buttons here stay clickable because bottomBar lets clicks through where it
    // has no child.
    bannerToolbar->setBounds(integerBounds(layoutRects.at(5)));
    connectToolbarButtons(*bannerToolbar);
    contentRoot.addAndMakeVisible(*bannerToolbar);
}

void TKQAudioProcessorEditor::addPresetView()
{
    presetView = std::make_shared<TKQPresetView>(presetController);
    presetView->setBounds(integerBounds(layoutRects.at(3)));
    // Keeps the view itself from taking the keyboard focus when it is clicked.
    presetView->setWantsKeyboardFocus(false);
    presetView->popupMenuOpenChanged.connect(&TKQPopupMenuHandler::setPopupMenuOpen, this);
    presetView->modalRequested.connect(&TKQAudioProcessorEditor::showModal, this, PresetForm);
    presetView->closeRequested.connect(&TKQAudioProcessorEditor::popModalState, this);
    contentRoot.addChildComponent(*presetView);
}

void TKQAudioProcessorEditor::addMainToolbar()
{
    mainToolbar = std::make_shared<TKQMainToolbar>(processor.parameterManager.abState == 1, toolbarItems);
    mainToolbar->setBounds(integerBounds(layoutRects.at(4)));
    // The flag and the name are set directly first, since the signals connected below report only
    // later changes.
    mainToolbar->setModified(presetController->modified);
    mainToolbar->setPresetName(presetController->getPresetName(presetController->getLastPresetRecorded()).value(), false);
    connectToolbarButtons(*mainToolbar);
    presetController->currentPresetNameChanged.connect(&TKQMainToolbar::setPresetName, mainToolbar.get());
    presetController->modifiedChanged.connect(&TKQMainToolbar::setModified, mainToolbar.get());
    contentRoot.addAndMakeVisible(*mainToolbar);
}

void TKQAudioProcessorEditor::loadRecordedPreset()
{
    // The current preset is the one the plug-in state recorded, found by its uuid: names need not be unique.
    const auto index = presetController->findPresetIndex(presetController->getLastPresetRecorded());
    // Without a match nothing is loaded, and the parameters and the modified flag stay as they
    // are.
    if (!index.isValid())
        return;
    presetController->loadPreset(index.value(), 0, false);
    bool modified = false;
    // Parameter 0 is left out of the comparison. The call stands before the ||, so it is made for
    // each remaining parameter even once a difference has been found.
    for (uint32_t i = 1; i < juce::TKQAudioProcessor::numParameters; ++i)
        modified = presetController->isParameterModified(i, processor.parameters.at(i)->getValue()) || modified;
    // The flag is stored before the signal goes out, so a listener that reads the controller sees
    // the new value.
    presetController->modified = modified;
    presetController->modifiedChanged.emit(modified);
}

void TKQAudioProcessorEditor::addTaskButtons()
{
    // These buttons share the sidebar's rectangle and are added after it, so they lie above its
    // controls.
    taskButtons = std::make_shared<TKQTaskButtons>(toolbarItems);
    taskButtons->setBounds(integerBounds(layoutRects.at(2)));
    for (auto& [id, button] : taskButtons->buttons)
        button->clicked.connect(&TKQAudioProcessorEditor::handleHeaderButton, this, static_cast<TKTaskButtonId>(id));
    contentRoot.addAndMakeVisible(*taskButtons);
}
