#pragma once

#include "ui/presets/TKQHeaderElement.h"
#include "ui/render/TKQComponent.h"

#include "plugin/TKQPresetController.h"
#include "plugin/TKQSignals.h"

#include <memory>
#include <vector>

// The scrolled list of the preset browser: one section element per controller section (user sections
// first), each with a row per preset. Built once from the controller and never patched; the view
// builds a new one after every reload. Arrow keys step through the presets in list order.
// Message thread.
class TKQPresetComponent : public juce::TKQMetaComponent, public TKQSignals::Trackable
{
public:
    static constexpr int closedSectionHeight = 21;

    explicit TKQPresetComponent(std::shared_ptr<TKQPresetController> controller);
    ~TKQPresetComponent() override;

    // Sizes every section for the list's width and the list to their sum.
    void updateLayout();
    void currentPresetChanged(unsigned int index);

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    // The section's height at width: 21 closed; 20 + its rows laid out for width + 2 open.
    static int sectionHeight(TKQHeaderElement& header, const TKQPresetController& controller, int width);
    // Sizes the sections for width and returns their sum.
    static int layoutSections(const std::vector<std::shared_ptr<TKQHeaderElement>>& headers,
                              const TKQPresetController& controller, int width);

    // Gives each row the text layout of the row with the same uuid in earlier, where that still fits.
    void adoptLayouts(const TKQPresetComponent& earlier);

    // By section index.
    const std::vector<std::shared_ptr<TKQHeaderElement>>& getHeaders() const { return headers; }

private:
    std::shared_ptr<TKQPresetController> controller;
    std::vector<std::shared_ptr<TKQHeaderElement>> headers;
};
