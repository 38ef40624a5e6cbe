// SIGTERM or Ctrl-C ends a long run of either tool at once, through its normal way out: status 128 +
// the signal, an existing output left whole, no temporary file, no LV2 scratch folder; Ctrl-C during
// a long walk over an input's header ends it too. qvn_plugin_host's process hears a stop at every
// step up to the rename of its output (then status 128 + the signal, the old output as it was) and
// none after it (status 0, the new output in place), and while it waits on slow storage, on a pipe
// whose reader stalls or on a FIFO nobody opens.
#include "FloatWavWriter.h"
#include "tools/HeaderShapeFiles.h"
#include "ToolCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

void writeSilence(const fs::path& file, std::uint64_t frames)
{
    const std::vector<float> silence(std::size_t { 48000 } * 2, 0.0f);
    FloatWavWriter writer(file, 2, 48000, frames);
    for (std::uint64_t written = 0; written < frames; written += 48000)
        writer.writeFrames(silence.data(), std::min<std::uint64_t>(48000, frames - written));
    writer.finish();
}

TEST_P(ToolStopSignal, EndsPromptlyAndLeavesTheOutputAsItWas)
{
    ToolTestFiles files;
    writeSilence(files / "long.wav", longFileFrames);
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
// Ten seconds of stereo: many pieces read, processed and written.
constexpr std::uint64_t streamedFrames = 48000 * 10;

struct StepStop
{
    const char* name;
    const char* call;     // as StopAtCall.cpp names it
    const char* fileName; // a part of the file's name it acts on; "{folder}" for the output's folder
    int count;            // the count-th such call
    const char* when;     // "before" or "after" the call
    int signal;
    bool replaced; // whether the stop comes after the rename
};

void PrintTo(const StepStop& stop, std::ostream* stream)
{
    *stream << stop.name;
}

const StepStop stepStops[] {
    { "ReadingTheHeader", "pread", "long.wav", 1, "before", SIGINT, false },
    { "ReadingTheAudio", "pread", "long.wav", 20, "after", SIGTERM, false },
    { "WritingTheAudio", "write", "out_temp", 10, "after", SIGINT, false },
    { "SyncingBeforeTheRename", "fsync", "out_temp", 1, "after", SIGTERM, false },
    // Past the last look: the rename goes ahead and the run is done.
    { "AtTheRename", "renameat", "out.wav", 1, "before", SIGTERM, true },
    { "AfterTheRename", "renameat", "out.wav", 1, "after", SIGINT, true },
    { "SyncingTheFolderAfterTheRename", "fsync", "{folder}", 1, "before", SIGTERM, true },
};

class PluginHostStopAtStep : public testing::TestWithParam<StepStop>
{
};

TEST_P(PluginHostStopAtStep, StatusSaysWhetherTheOutputWasReplaced)
{
    const StepStop& stop = GetParam();
    ToolTestFiles files;
    writeSilence(files / "long.wav", streamedFrames);
    std::ofstream(files / "out.wav") << "an earlier result";
    const std::string fileName = std::string(stop.fileName) == "{folder}" ? files.folder().filename().string() : stop.fileName;
    const fs::path log = files / "stops.log";

    const ToolResult result = finishTool(
        startTool(QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "process", "long.wav", "out.wav" }, files.folder(),
                  { std::string("LD_PRELOAD=") + QVN_STOP_AT_CALL, std::string("QVN_STOP_AT_CALL=") + stop.call,
                    "QVN_STOP_AT_NAME=" + fileName, "QVN_STOP_AT_COUNT=" + std::to_string(stop.count),
                    std::string("QVN_STOP_AT_WHEN=") + stop.when, "QVN_STOP_AT_SIGNAL=" + std::to_string(stop.signal),
                    "QVN_STOP_AT_LOG=" + log.string(), "ASAN_OPTIONS=verify_asan_link_order=0" }),
        stopBound);

    EXPECT_EQ(fileBytes(log), "raised\n");
    expectNoHiddenEntries(files.folder());
    if (!stop.replaced)
    {
        EXPECT_EQ(result.exitStatus, 128 + stop.signal) << result.err;
        // Not compared with EXPECT_EQ: a replaced output would be printed whole.
        EXPECT_TRUE(fileBytes(files / "out.wav") == "an earlier result") << fs::file_size(files / "out.wav") << " bytes";
        return;
    }
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("channels 1-2: peak "), std::string::npos) << result.out;
    const auto written = readBack(files / "out.wav");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->getNumSamples(), static_cast<int>(streamedFrames));
}

INSTANTIATE_TEST_SUITE_P(Steps, PluginHostStopAtStep, testing::ValuesIn(stepStops),
                         [](const auto& info) { return std::string(info.param.name); });

class PluginHostStopWhileWaiting : public testing::Test
{
protected:
    PluginHostStopWhileWaiting() { writeSilence(files / "long.wav", streamedFrames); }

    RunningTool start(const std::string& output, const std::vector<std::string>& environment = {})
    {
        return startTool(QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "process", "long.wav", output }, files.folder(), environment);
    }

    ToolTestFiles files;
};

// Slow storage (SlowReads.cpp: 20 ms for each read of the input), stopped once the audio is being read.
TEST_F(PluginHostStopWhileWaiting, OnSlowStorage)
{
    std::ofstream(files / "out.wav") << "an earlier result";
    const fs::path input = fs::canonical(files / "long.wav");
    const fs::path log = files / "reads.log";
    const RunningTool tool = start("out.wav", { std::string("LD_PRELOAD=") + QVN_SLOW_READS, "QVN_SLOW_READS_FILE=" + input.string(),
                                                "QVN_SLOW_READS_MILLISECONDS=20", "QVN_SLOW_READS_LOG=" + log.string(),
                                                "ASAN_OPTIONS=verify_asan_link_order=0" });
    const auto started = Clock::now();
    while (linesIn(log) < 30 && Clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(tool.pid, SIGINT), 0);
    const ToolResult result = finishTool(tool, stopBound);

    EXPECT_EQ(result.exitStatus, 128 + SIGINT) << result.err;
    EXPECT_EQ(fileBytes(files / "out.wav"), "an earlier result");
    expectNoHiddenEntries(files.folder());
}

// The output a FIFO whose reader has taken nothing: the host has filled it and waits for room.
TEST_F(PluginHostStopWhileWaiting, ForAPipeWhoseReaderStalls)
{
    ASSERT_EQ(::mkfifo((files / "pipe.wav").c_str(), 0600), 0);
    const int reader = ::open((files / "pipe.wav").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
    const RunningTool tool = start("pipe.wav");
    int held = 0;
    const auto started = Clock::now();
    while ((::ioctl(reader, FIONREAD, &held) != 0 || held < capacity) && Clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(tool.pid, SIGTERM), 0);
    const ToolResult result = finishTool(tool, stopBound);
    ::close(reader);

    EXPECT_EQ(held, capacity);
    EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.err;
    EXPECT_TRUE(fs::is_fifo(files / "pipe.wav"));
}

// The output a FIFO that no reader opens: the stop arrives as the host is about to open it.
TEST_F(PluginHostStopWhileWaiting, ForAReaderOfAFifo)
{
    ASSERT_EQ(::mkfifo((files / "pipe.wav").c_str(), 0600), 0);
    const fs::path log = files / "stops.log";
    const ToolResult result = finishTool(start("pipe.wav", { std::string("LD_PRELOAD=") + QVN_STOP_AT_CALL, "QVN_STOP_AT_CALL=open",
                                                             "QVN_STOP_AT_NAME=pipe.wav", "QVN_STOP_AT_COUNT=1", "QVN_STOP_AT_WHEN=before",
                                                             "QVN_STOP_AT_SIGNAL=" + std::to_string(SIGINT), "QVN_STOP_AT_LOG=" + log.string(),
                                                             "ASAN_OPTIONS=verify_asan_link_order=0" }),
                                         stopBound);

    EXPECT_EQ(fileBytes(log), "raised\n");
    EXPECT_EQ(result.exitStatus, 128 + SIGINT) << result.err;
    EXPECT_TRUE(fs::is_fifo(files / "pipe.wav"));
}
} // namespace
