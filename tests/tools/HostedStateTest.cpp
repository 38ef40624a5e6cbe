// The state a host keeps in its project, saved and restored through the built VST3 bundle.
// JUCE 7.0.5's LV2 hosting cannot read back the state text it writes (it drops the prefixes the
// text uses, then its reader stops at "expected prefixed name"), so LV2 is not driven here.
#include "QvnHeadlessHost.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
const char* const parameterNames[] { "Master On/Off", "Bit Depth", "Dither Amount", "Auto Blanking", "Noise Shaping" };

class HostedStateTest : public testing::Test
{
protected:
    ScopedJuceInitialiser_GUI messageThread;
};

TEST_F(HostedStateTest, AStateSavedByTheHostRestoresInANewInstance)
{
    const std::pair<const char*, const char*> settings[] {
        { "Master On/Off", "Off" }, { "Bit Depth", "12 Bit" }, { "Dither Amount", "None" }, { "Noise Shaping", "Medium" }
    };
    QvnHeadlessHost saving(File(QVN_VST3_BUNDLE));
    for (const auto& [name, text] : settings)
        ASSERT_TRUE(saving.setParameterByText(name, text)) << name;
    const auto state = saving.saveState();

    QvnHeadlessHost restoring(File(QVN_VST3_BUNDLE));
    restoring.restoreState(state);
    for (const auto* name : parameterNames)
        EXPECT_EQ(restoring.parameterNamed(name)->getValue(), saving.parameterNamed(name)->getValue()) << name;
    EXPECT_EQ(restoring.saveState(), state);
}
} // namespace
