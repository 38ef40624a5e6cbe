#include "ui/presets/TKQPresetComponent.h"

#include "ui/controls/keys.h"
#include "ui/presets/TKQPresetLookups.h"

#include <unordered_map>

TKQPresetComponent::TKQPresetComponent(std::shared_ptr<TKQPresetController> controllerToUse)
    : controller(std::move(controllerToUse))
{
    setInterceptsMouseClicks(false, true);
    controller->currentPresetIndexChanged.connect(&TKQPresetComponent::currentPresetChanged, this);

    const auto& sections = controller->sections;
    for (uint32_t i = 0; i < sections.size(); ++i)
    {
        const TKPresetSection& section = sections[i];
        std::vector<std::shared_ptr<TKQPresetElement>> rows;
        for (uint32_t index = section.firstPreset; index < section.firstPreset + section.presetCount; ++index)
            if (index < controller->presets.size())
                rows.push_back(std::make_shared<TKQPresetElement>(controller, controller->presets[index], index));

        auto header = std::make_shared<TKQHeaderElement>(controller, i, section.fileKind == TKPresetFileKind::factory,
                                                         section.firstPreset, std::move(rows));
        header->getPainter()->isLastSection.store(i + 1 == sections.size());
        headers.push_back(header);
        ownedChildren.push_back(header);
        addAndMakeVisible(*header);
        header->layoutChanged.connect(&TKQPresetComponent::updateLayout, this);
    }
}

TKQPresetComponent::~TKQPresetComponent() { removeAllChildren(); }

int TKQPresetComponent::sectionHeight(TKQHeaderElement& header, const TKQPresetController& controller, int width)
{
    const uint32_t index = header.getSectionIndex();
    if (index >= controller.sections.size() || !controller.sections[index].expanded)
        return closedSectionHeight;
    int height = TKQHeaderElement::headerHeight + 2;
    for (const auto& row : header.getRows())
        height += row->heightForWidth(width);
    return height;
}

int TKQPresetComponent::layoutSections(const std::vector<std::shared_ptr<TKQHeaderElement>>& headers,
                                       const TKQPresetController& controller, int width)
{
    int total = 0;
    for (const auto& header : headers)
    {
        const int height = sectionHeight(*header, controller, width);
        header->setBounds(header->getX(), header->getY(), width, height);
        total += height;
    }
    return total;
}

void TKQPresetComponent::adoptLayouts(const TKQPresetComponent& earlier)
{
    std::unordered_map<juce::String, const TKQPresetElement*> earlierRows;
    for (const auto& header : earlier.headers)
        for (const auto& row : header->getRows())
            earlierRows.emplace(row->getRecord().uuid, row.get());
    for (const auto& header : headers)
        for (const auto& row : header->getRows())
            if (const auto found = earlierRows.find(row->getRecord().uuid); found != earlierRows.end())
                row->adoptLayout(*found->second);
}

void TKQPresetComponent::updateLayout()
{
    const int width = getWidth();
    const int height = layoutSections(headers, *controller, width);
    setBounds(getX(), getY(), width, height);
    resized();
}

void TKQPresetComponent::currentPresetChanged(unsigned int)
{
    updateLayout();
    markSubtreeDirty();
}

bool TKQPresetComponent::keyPressed(const juce::KeyPress& key)
{
    const TKQKeys::Key pressed = TKQKeys::keyFor(key);
    if (!TKQKeys::isArrow(pressed))
        return false;
    return TKQPresetLookups::guardedEvent([&] {
        const QVNChecked<unsigned int> current = TKQPresetLookups::currentPreset(*controller);
        if (!current.isValid())
            return false;
        const unsigned int index = current.value();
        if (pressed == TKQKeys::Key::down || pressed == TKQKeys::Key::right)
            return index + 1 < controller->presets.size()
                   && controller->loadPreset(index + 1, TKQPresetController::undoableLoad, true);
        return index != 0 && controller->loadPreset(index - 1, TKQPresetController::undoableLoad, true);
    });
}

void TKQPresetComponent::resized()
{
    int y = 0;
    for (const auto& header : headers)
    {
        header->setTopLeftPosition(0, y);
        y += header->getHeight();
    }
}
