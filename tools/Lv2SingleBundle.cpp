/*
 * Stands in for lilv's load-everything call, so that a world holds one chosen bundle. The bundle
 * must be set before the world is filled; the wrapped call then loads it and records its plug-in
 * URIs, and the list stays empty until that has happened.
 */
#include "Lv2SingleBundle.h"

#include <lilv/lilv.h>

namespace
{
juce::File chosenBundle;
juce::StringArray pluginUris;
} // namespace

void loadOnlyThisLv2Bundle(const juce::File& bundle)
{
    chosenBundle = bundle;
    pluginUris.clear();
}

juce::StringArray lv2PluginUrisOfChosenBundle()
{
    return pluginUris;
}

extern "C" void __real_lilv_world_load_all(LilvWorld* world);

// Does what lilv_world_load_all does after reading the LV2 path, for the one chosen bundle.
extern "C" void __wrap_lilv_world_load_all(LilvWorld* world)
{
    if (chosenBundle == juce::File())
    {
        __real_lilv_world_load_all(world);
        return;
    }
    // lilv expects a bundle's URI to end in a slash, being a directory.
    const auto folder = juce::File::addTrailingSeparator(chosenBundle.getFullPathName());
    LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, folder.toRawUTF8());
    lilv_world_load_bundle(world, bundleUri);
    lilv_world_load_specifications(world);
    lilv_world_load_plugin_classes(world);

    pluginUris.clear();
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    LILV_FOREACH(plugins, i, plugins)
    {
        const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
        if (lilv_node_equals(lilv_plugin_get_bundle_uri(plugin), bundleUri))
            pluginUris.add(lilv_node_as_uri(lilv_plugin_get_uri(plugin)));
    }
    // Freed only here, because the loop above still compares against it.
    lilv_node_free(bundleUri);
}
