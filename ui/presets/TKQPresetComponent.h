#pragma once

#include "ui/presets/TKQHeaderElement.h"
#include "ui/render/TKQComponent.h"

#include "plugin/TKQPresetController.h"
#include "base/TKQSignals.h"

#include <memory>
#include <vector>

// The scrolled list of the preset browser: one section element per controller section (user sections
// first), each with a row per preset. Built once from the controller and never patched; the view
// builds a new one after every reload. A look-and-feel change restyles it in place, so it keeps its place
// and its open sections as through a zoom. Arrow keys step through the presets in list order.
// Only what is in view (the parent's area; all of it without a parent) has row components. Rows within
// pagesLaidOutAhead view heights of it are laid out a few at each tick while the list is on screen, the
// list scrolling by what the rows above its view grew so that what it shows stays in place; once they
// are, the ticks do nothing. Rows further than pagesKept view heights let their text layouts go, so a
// library of any size holds a few pages of laid-out text.
// Message thread.
class TKQPresetComponent : public juce::TKQMetaComponent, public TKQSignals::Trackable
{
public:
    static constexpr int closedSectionHeight = 21;
    // Rows laid out at each tick beyond those in view.
    static constexpr int rowsLaidOutPerTick = 32;
    // View heights above and below the view laid out ahead, and kept laid out.
    static constexpr int pagesLaidOutAhead = 1;
    static constexpr int pagesKept = 3;

    explicit TKQPresetComponent(std::shared_ptr<TKQPresetController> controller);
    ~TKQPresetComponent() override;

    // Sizes every section for the list's width and the list to their sum.
    void updateLayout();
    void currentPresetChanged(unsigned int index);

    bool keyPressed(const juce::KeyPress& key) override;
    // Lays the rows in view out again in the new colour; their heights, and so the view, stay.
    void lookAndFeelChanged() override;
    void resized() override;
    void moved() override;
    bool updateAnimations(bool force) override;

    // The section's height at width: 21 closed; 20 + its rows laid out for width + 2 open.
    static int sectionHeight(TKQHeaderElement& header, const TKQPresetController& controller, int width);
    // Sizes the sections for width and returns their sum.
    static int layoutSections(const std::vector<std::shared_ptr<TKQHeaderElement>>& headers,
                              const TKQPresetController& controller, int width);

    // Gives each row the text layout of the row with the same uuid in earlier, where that still fits.
    void adoptLayouts(const TKQPresetComponent& earlier);
    // Lays out the next rows near the view not laid out yet, at most count, keeping the view in place;
    // true when a height changed.
    bool layOutMoreRows(int count);
    // Whether every row near the view is laid out: the ticks have nothing left to do.
    bool rowsNearViewLaidOut() const;
    // The part of the list in view, in its own coordinates: what its parent shows of it.
    juce::Range<int> visibleRange() const;

    // By section index.
    const std::vector<std::shared_ptr<TKQHeaderElement>>& getHeaders() const { return headers; }

private:
    void stackHeaders();
    void updateShownRows();
    void releaseFarRows();
    // The view grown by pages view heights above and below.
    juce::Range<int> viewWithMargin(int pages) const;

    std::shared_ptr<TKQPresetController> controller;
    std::vector<std::shared_ptr<TKQHeaderElement>> headers;
    bool updatingRows = false;
    bool rowsPending = false;
};
