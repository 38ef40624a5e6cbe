#pragma once

#include <juce_core/juce_core.h>

// JUCE's LV2 format reads every bundle on the default LV2 path (~/.lv2 among them) into its lilv
// world when it is created, and lilv keeps the first of two plug-ins with one URI: an installed
// copy would hide the bundle a caller names. Executables that link qvn_headless_host are linked
// with --wrap=lilv_world_load_all, and the replacement loads only the bundle chosen here.
// Message thread only.

// Call before creating an LV2PluginFormat; its world then holds this bundle's plug-ins and nothing
// else. bundle is the bundle's folder.
void loadOnlyThisLv2Bundle(const juce::File& bundle);

// The URIs of the plug-ins the chosen bundle declared, as its world loaded them.
juce::StringArray lv2PluginUrisOfChosenBundle();
