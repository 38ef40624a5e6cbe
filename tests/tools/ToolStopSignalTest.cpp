// SIGTERM or Ctrl-C ends a long run of either tool at once, through its normal way out: status 128 +
// the signal, an existing output left whole, no temporary file, no LV2 scratch folder; Ctrl-C during
// a long walk over an input's header ends it too.
#include "FloatWavWriter.h"
#include "tools/HeaderShapeFiles.h"
#include "ToolCase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
using Clock = std::chrono::steady_clock;

// More blocks than a run gets through in the bound below: one-sample blocks of two minutes.
constexpr std::uint64_t longFileFrames = 48000 * 120;
constexpr auto stopBound = std::chrono::seconds(10);

struct StopRun
{
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    int signal;
};

void PrintTo(const StopRun& run, std::ostream* stream)
{
    *stream << run.name;
}

const StopRun stopRuns[] {
    { "RenderWavTerm", QVN_RENDER_WAV, { "long.wav", "out.wav", "block=1" }, SIGTERM },
    { "RenderWavInterrupt", QVN_RENDER_WAV, { "long.wav", "out.wav", "block=1" }, SIGINT },
    { "VST3ProcessTerm", QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "process", "long.wav", "out.wav", "--block", "1" }, SIGTERM },
    { "LV2ProcessInterrupt", QVN_PLUGIN_HOST, { QVN_LV2_BUNDLE, "process", "long.wav", "out.wav", "--block", "1" }, SIGINT },
};

// CPU seconds the process has used so far (user and system), from /proc.
double cpuSeconds(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto afterName = text.rfind(')');
    if (afterName == std::string::npos)
        return 0.0;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i)
        fields >> field;
    long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class ToolStopSignal : public testing::TestWithParam<StopRun>
{
};

TEST_P(ToolStopSignal, EndsPromptlyAndLeavesTheOutputAsItWas)
{
    ToolTestFiles files;
    {
        const std::vector<float> silence(std::size_t { 48000 } * 2, 0.0f);
        FloatWavWriter writer(files / "long.wav", 2, 48000, longFileFrames);
        for (std::uint64_t written = 0; written < longFileFrames; written += 48000)
            writer.writeFrames(silence.data(), 48000);
        writer.finish();
    }
    std::ofstream(files / "out.wav") << "an earlier result";
    const fs::path temporary = files / "tmp";
    fs::create_directory(temporary);

    const RunningTool tool = startTool(GetParam().program, GetParam().arguments, files.folder(), { "TMPDIR=" + temporary.string() });
    // Past reading and loading, into the blocks: a second of CPU time.
    const auto started = Clock::now();
    while (cpuSeconds(tool.pid) < 1.0 && Clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(::kill(tool.pid, GetParam().signal), 0);
    // One still running after the bound is killed, and its status tells.
    const ToolResult result = finishTool(tool, stopBound);

    EXPECT_EQ(result.exitStatus, 128 + GetParam().signal) << result.err;
    EXPECT_EQ(fileBytes(files / "out.wav"), "an earlier result");
    expectNoHiddenEntries(files.folder());
    for (const auto& entry : fs::directory_iterator(temporary))
        ADD_FAILURE() << "left in the temporary directory: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Table, ToolStopSignal, testing::ValuesIn(stopRuns),
                         [](const auto& info) { return std::string(info.param.name); });

struct WalkStop
{
    const char* name;
    const char* program;
    std::vector<std::string> beforeInput; // the arguments before the input path
};

void PrintTo(const WalkStop& run, std::ostream* stream)
{
    *stream << run.name;
}

const WalkStop walkStops[] {
    { "RenderWav", QVN_RENDER_WAV, {} },
    { "PluginHost", QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "process" } },
};

std::size_t linesIn(const fs::path& file)
{
    const std::string text = fileBytes(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ToolStopDuringHeaderWalk : public testing::TestWithParam<WalkStop>
{
};

// On slow storage (SlowReads.cpp: 20 ms for each block read) a walk over a million empty chunks
// takes seconds; Ctrl-C ends it within a block or so, with nothing written.
TEST_P(ToolStopDuringHeaderWalk, CtrlCEndsTheWalk)
{
    ToolTestFiles files;
    const fs::path input = fs::canonical(files.folder()) / "chunks.wav";
    // One chunk past the walk's bound: a walk deaf to Ctrl-C reads every block, then refuses the file.
    writeWavOfEmptyChunks(input, std::uint64_t { 1 } << 20);
    const std::size_t blocksInTheWalk = fs::file_size(input) / (std::size_t { 64 } << 10);
    const fs::path log = files / "reads.log";
    std::vector<std::string> arguments = GetParam().beforeInput;
    arguments.insert(arguments.end(), { input.string(), "out.wav" });

    const RunningTool tool = startTool(GetParam().program, arguments, files.folder(),
                                       { std::string("LD_PRELOAD=") + QVN_SLOW_READS, "QVN_SLOW_READS_FILE=" + input.string(),
                                         "QVN_SLOW_READS_MILLISECONDS=20", "QVN_SLOW_READS_LOG=" + log.string(),
                                         "ASAN_OPTIONS=verify_asan_link_order=0" });
    // Into the walk: its second block is being read.
    const auto started = Clock::now();
    while (linesIn(log) < 2 && Clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(tool.pid, SIGINT), 0);
    const ToolResult result = finishTool(tool, stopBound);

    EXPECT_EQ(result.exitStatus, 128 + SIGINT) << result.err;
    EXPECT_LT(linesIn(log), blocksInTheWalk / 2);
    EXPECT_FALSE(fs::exists(files / "out.wav"));
    expectNoHiddenEntries(files.folder());
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolStopDuringHeaderWalk, testing::ValuesIn(walkStops),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
