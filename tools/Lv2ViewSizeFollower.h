#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// JUCE 7.0.5's LV2 host puts a plug-in's UI into an XEmbedComponent on a desktop window of its own
// and embeds that window into the editor. The embedded window's ConfigureNotify reaches only the
// embedding side, so the inner component never learns its size and the X window holding the UI
// stays 1 x 1 pixel: the UI shows nothing until pointer motion makes JUCE read the window's bounds
// again. While this lives, such inner components keep the size of the LV2 editor around them, as
// the embedding side already sizes their windows. Message thread only.
class Lv2ViewSizeFollower : private juce::ComponentListener
{
public:
    explicit Lv2ViewSizeFollower(juce::Component& lv2Editor);
    ~Lv2ViewSizeFollower() override;

    Lv2ViewSizeFollower(const Lv2ViewSizeFollower&) = delete;
    Lv2ViewSizeFollower& operator=(const Lv2ViewSizeFollower&) = delete;

private:
    void componentMovedOrResized(juce::Component&, bool, bool) override { follow(); }
    void follow();

    juce::Component& editor;
};
