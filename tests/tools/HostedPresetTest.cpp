// The preset files as the built bundles find them: the factory file inside each bundle, located
// from the loaded binary, and the user file in the home folder. The plug-in's own state and start
// values are read through the VST3 bundle: JUCE 7.0.5's LV2 hosting hands the plug-in the default
// values of its description and keeps its state in LV2's own form.
#include "QvnHeadlessHost.h"

#include "plugin/TKQPresetPaths.h"
#include "product/ProductDefinition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace juce;

namespace
{
const char* const bundles[] { QVN_VST3_BUNDLE, QVN_LV2_BUNDLE };

class HostedPresetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = SystemStats::getEnvironmentVariable("HOME", {});
        // One folder per process: CTest runs these tests side by side.
        home = File::getSpecialLocation(File::tempDirectory)
                   .getChildFile("qvn-hosted-preset-test-home-" + String(static_cast<int>(getpid())));
        home.deleteRecursively();
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    // The plug-in's own state inside JUCE's VST3 host state: the component's base64 data.
    static String lastPresetRecorded(QvnHeadlessHost& host)
    {
        const auto hostState = host.saveState();
        const auto outer = AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
        const auto* component = outer != nullptr ? outer->getChildByName("IComponent") : nullptr;
        if (component == nullptr)
            return "(no component state)";
        MemoryBlock componentState;
        componentState.fromBase64Encoding(component->getAllSubText());
        const auto xml = AudioProcessor::getXmlFromBinary(componentState.getData(), static_cast<int>(componentState.getSize()));
        const auto* pluginState = xml != nullptr ? xml->getChildByName("PluginState") : nullptr;
        return pluginState != nullptr ? pluginState->getStringAttribute("LastPresetRecorded") : "(no plug-in state)";
    }

    ScopedJuceInitialiser_GUI messageThread;
    String previousHome;
    File home;
};
} // namespace

TEST_F(HostedPresetTest, EveryBundleHoldsTheFactoryFileWhereItsBinaryLooks)
{
    for (const char* bundle : bundles)
    {
        const auto binaries = File(bundle).findChildFiles(File::findFiles, true, "*.so");
        ASSERT_EQ(binaries.size(), 1) << bundle;
        const File folder = TKQPresetPaths::bundleFolderOf(binaries[0]);
        EXPECT_EQ(folder, File(bundle));
        EXPECT_TRUE(folder.getChildFile(TKQPresetPaths::factoryPresetPath).existsAsFile()) << bundle;
    }
}

TEST_F(HostedPresetTest, FactoryPresetsAreFoundByTheLoadedPlugin)
{
    QvnHeadlessHost host { File(QVN_VST3_BUNDLE) };
    EXPECT_EQ(lastPresetRecorded(host), String(defaultPresetUuid));
}

TEST_F(HostedPresetTest, ParametersStartFromTheUsersDefaultPreset)
{
    home.getChildFile("Music/Quorvane").createDirectory();
    home.getChildFile("Music/Quorvane/QvnUserPresets.json")
        .replaceWithText(R"({"TS3X": {"favorite": "u-1", "sections": [{"section": "User", "presets": [
                             {"name": "Mine", "uuid": "u-1", "values": {"0": 1, "1": 2, "2": 0, "3": 1, "4": 4}}]}]}})");
    QvnHeadlessHost host { File(QVN_VST3_BUNDLE) };
    const auto* bitDepth = host.parameterNamed("Bit Depth");
    ASSERT_NE(bitDepth, nullptr);
    EXPECT_EQ(bitDepth->getCurrentValueAsText(), "16 Bit");
    EXPECT_EQ(host.parameterNamed("Dither Amount")->getCurrentValueAsText(), "None");
    EXPECT_EQ(host.parameterNamed("Noise Shaping")->getCurrentValueAsText(), "High");
    EXPECT_EQ(bitDepth->getDefaultValue(), bitDepth->getValue());
    EXPECT_EQ(lastPresetRecorded(host), "u-1");
}
