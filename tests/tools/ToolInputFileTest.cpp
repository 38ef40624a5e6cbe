// Input files as both tools meet them: the same outcome and reason from each, and the frames
// written, each the sample read.
#include "ToolCase.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct Tool
{
    const char* name;
    const char* program;
    std::vector<std::string> beforeInput; // the arguments before the input path
};

void PrintTo(const Tool& tool, std::ostream* stream)
{
    *stream << tool.name;
}

const Tool tools[] {
    { "RenderWav", QVN_RENDER_WAV, {} },
    { "PluginHost", QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "process" } },
};

constexpr const char* setpriv = "/usr/bin/setpriv";

class ToolInputFile : public testing::TestWithParam<Tool>
{
};

// Another user's file of mode 0600 in a folder anyone may enter: stat sees it, open is refused. Root
// opens any file, so as root the tool runs as nobody.
TEST_P(ToolInputFile, AnInputTheUserMayNotReadGetsTheSystemsReason)
{
    const bool root = ::geteuid() == 0;
    if (root && ::access(setpriv, X_OK) != 0)
        GTEST_SKIP() << "running as root without " << setpriv << " to run the tool as another user";
    ToolTestFiles files;
    fs::permissions(files.folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                                        | fs::perms::others_exec);
    fs::copy_file(files / "stereo.wav", files / "unreadable.wav");
    fs::permissions(files / "unreadable.wav", root ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);

    std::vector<std::string> arguments = GetParam().beforeInput;
    arguments.insert(arguments.end(), { "unreadable.wav", "out.wav" });
    std::string program = GetParam().program;
    if (root)
    {
        arguments.insert(arguments.begin(), { "--reuid=65534", "--regid=65534", "--clear-groups", program });
        program = setpriv;
    }
    const ToolResult result = runTool(program, arguments, files.folder());
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_NE(result.err.find("unreadable.wav: Permission denied\n"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fs::exists(files / "out.wav"));
    expectNoHiddenEntries(files.folder());
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolInputFile, testing::ValuesIn(tools), [](const auto& info) { return std::string(info.param.name); });

// One row per input file (ToolTestFiles.h): the exit status, a fragment of standard error ("" for
// a run that warns about nothing), and the frames of out.wav, which hold stereo.wav's first frames
// within a 24-bit step (-1: no out.wav may be left).
struct InputCase
{
    const char* name;
    const char* file;
    int exitStatus;
    const char* stderrFragment;
    int outputFrames;
};

void PrintTo(const InputCase& row, std::ostream* stream)
{
    *stream << row.name;
}

const InputCase inputCases[] {
    // As ffmpeg and sox write to a pipe: read to its end.
    { "FlacWithoutACount", "no-count.flac", 0, "", 4800 },
    { "FlacWithoutACountOrAudio", "no-count-empty.flac", 1, "no-count-empty.flac: it holds no audio\n", -1 },
    { "FlacHeaderAlone", "header-only.flac", 0, "header-only.flac is cut short: 0 of the 4800 frames its header announces were read\n", 0 },
    // Its announcement sizes no buffer: 8 x (2^31 - 1) frames would be 64 GiB.
    { "FlacHeaderAnnouncingTwoBillionFrames", "header-only-8ch.flac", 0, "header-only-8ch.flac is cut short: 0 of the 2147483647 frames its header announces were read\n", 0 },
    { "FlacAnnouncingTwiceItsFrames", "cut-short-count.flac", 0, "cut-short-count.flac is cut short: 4800 of the 9600 frames its header announces were read\n", 4800 },
    { "AiffAt1e300Hz", "rate-1e300.aiff", 1, "rate-1e300.aiff: its sample rate is 1e+300 Hz, above the 384000 Hz the processor is built for\n", -1 },
};

class ToolInputFiles : public testing::TestWithParam<std::tuple<Tool, InputCase>>
{
protected:
    ToolTestFiles files;
};

TEST_P(ToolInputFiles, ReadAsPeersReadThem)
{
    const auto& [tool, row] = GetParam();
    std::vector<std::string> arguments = tool.beforeInput;
    arguments.insert(arguments.end(), { row.file, "out.wav" });
    if (std::string(tool.name) == "PluginHost")
        arguments.insert(arguments.end(), { "--set", "Bit Depth=Pass Thru" });
    const ToolResult result = runTool(tool.program, arguments, files.folder());
    SCOPED_TRACE("stdout: " + result.out + "\nstderr: " + result.err);
    EXPECT_EQ(result.exitStatus, row.exitStatus);
    EXPECT_NE(result.err.find(row.stderrFragment), std::string::npos);
    // One line when the row expects one, nothing when it expects nothing.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), *row.stderrFragment == '\0' ? 0 : 1);
    expectNoHiddenEntries(files.folder());
    if (row.outputFrames < 0)
    {
        EXPECT_FALSE(fs::exists(files / "out.wav"));
        return;
    }
    const auto output = readBack(files / "out.wav");
    const auto input = readBack(files / "stereo.wav");
    ASSERT_TRUE(output && input);
    ASSERT_EQ(output->getNumSamples(), row.outputFrames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < row.outputFrames; ++i)
            ASSERT_NEAR(output->getSample(c, i), input->getSample(c, i), 1.0f / 8388608.0f) << c << ", " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, ToolInputFiles, testing::Combine(testing::ValuesIn(tools), testing::ValuesIn(inputCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });
} // namespace
