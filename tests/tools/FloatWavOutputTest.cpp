// The tools' output files: the standard float WAV layout, read by sox without a warning.
#include "FloatWavWriter.h"
#include "ToolRun.h"
#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
std::string le16(unsigned value)
{
    return { static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff) };
}

std::string le32(unsigned value)
{
    return le16(value & 0xffff) + le16(value >> 16);
}

std::string floatBytes(float value)
{
    unsigned bits;
    std::memcpy(&bits, &value, 4);
    return le32(bits);
}

TEST(FloatWavWriter, WritesIeeeFloatWithCbSizeAndFactChunk)
{
    ToolTestFiles files;
    const float frames[] { 0.5f, -0.25f, 1.0f, 0.0f, -1.0f, 0.125f };
    FloatWavWriter writer(files / "three.wav", 2, 44100);
    writer.writeFrames(frames, 2);
    writer.writeFrames(frames + 4, 1);
    writer.finish();

    std::string expected = "RIFF" + le32(58 - 8 + 24) + "WAVE";
    expected += "fmt " + le32(18) + le16(3) + le16(2) + le32(44100) + le32(44100 * 8) + le16(8) + le16(32) + le16(0);
    expected += "fact" + le32(4) + le32(3);
    expected += "data" + le32(24);
    for (float sample : frames)
        expected += floatBytes(sample);
    EXPECT_EQ(fileBytes(files / "three.wav"), expected);
}

TEST(FloatWavWriter, RefusesAChannelCountTheHeaderCannotHold)
{
    ToolTestFiles files;
    EXPECT_THROW(FloatWavWriter(files / "wide.wav", 16384, 48000), std::runtime_error);
    EXPECT_THROW(FloatWavWriter(files / "none.wav", 0, 48000), std::runtime_error);
    EXPECT_THROW(FloatWavWriter(files / "missing" / "out.wav", 2, 48000), std::runtime_error);
}

struct ToolRunForOutput
{
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
};

void PrintTo(const ToolRunForOutput& run, std::ostream* stream)
{
    *stream << run.name;
}

class SoxReadsToolOutput : public testing::TestWithParam<ToolRunForOutput>
{
};

TEST_P(SoxReadsToolOutput, WithoutWarnings)
{
    if (std::string(QVN_SOX).empty())
        GTEST_SKIP() << "sox is not installed";
    ToolTestFiles files;
    const ToolResult tool = runTool(GetParam().program, GetParam().arguments, files.folder());
    ASSERT_EQ(tool.exitStatus, 0) << tool.err;

    const ToolResult sox = runTool(QVN_SOX, { "--i", "out.wav" }, files.folder());
    EXPECT_EQ(sox.exitStatus, 0);
    EXPECT_EQ(sox.err, "");
    EXPECT_NE(sox.out.find("32-bit Floating Point PCM"), std::string::npos) << sox.out;
    EXPECT_NE(sox.out.find("4800 samples"), std::string::npos) << sox.out;
}

INSTANTIATE_TEST_SUITE_P(Tools, SoxReadsToolOutput,
                         testing::Values(ToolRunForOutput { "RenderWav", QVN_RENDER_WAV, { "stereo.wav", "out.wav" } },
                                         ToolRunForOutput { "PluginHost", QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "process", "stereo.wav", "out.wav" } }),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
