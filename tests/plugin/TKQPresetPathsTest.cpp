#include "plugin/TKQPresetPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(TKQPresetPaths, BundleFolderOfEachPluginFormat)
{
    const struct
    {
        const char* binary;
        const char* bundle;
    } cases[] = {
        { "/p/Qvn Tessaline 3.vst3/Contents/x86_64-linux/Qvn Tessaline 3.so", "/p/Qvn Tessaline 3.vst3" },
        { "/p/Qvn Tessaline 3.component/Contents/MacOS/Qvn Tessaline 3", "/p/Qvn Tessaline 3.component" },
        { "/p/Qvn Tessaline 3.lv2/libQvn Tessaline 3.so", "/p/Qvn Tessaline 3.lv2" },
        { "/p/Standalone/Qvn Tessaline 3", "/p/Standalone" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKQPresetPaths::bundleFolderOf(juce::File(c.binary)).getFullPathName(), c.bundle) << c.binary;
}

TEST(TKQPresetPaths, UserPathFollowsTheHomeFolder)
{
    const char* const savedHome = std::getenv("HOME");
    const juce::String previous = savedHome != nullptr ? savedHome : "";
    ::setenv("HOME", "/tmp/qvn-home", 1);
    EXPECT_EQ(TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath).getFullPathName(),
              "/tmp/qvn-home/Music/Quorvane/QvnUserPresets.json");
    EXPECT_EQ(TKQPresetPaths::resolveUserPath("/abs/file.json").getFullPathName(), "/abs/file.json");
    ::setenv("HOME", previous.toRawUTF8(), 1);
}
