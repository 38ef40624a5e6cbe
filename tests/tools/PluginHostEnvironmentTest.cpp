// qvn_plugin_host and the Standalone on a user's machine: without a display they say so in a line;
// the headless commands never connect to one; names are UTF-8; LV2's temporary files never stay.
#include "CountingDisplay.h"
#include "ToolCase.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
// No X server listens there.
constexpr const char* absentDisplay = "DISPLAY=:987";

// One start of a program that needs a display and has none; the table covers the host's window
// command for both formats and the Standalone.
struct NoDisplayRun
{
    // Used as the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> command; // program, then arguments
    const char* environment;          // "NAME=value", or "NAME" to remove it
    // Has to stand at the very start of standard error, program name included.
    const char* stderrFragment;
};

void PrintTo(const NoDisplayRun& run, std::ostream* stream)
{
    *stream << run.name;
}

// Each program is tried in two ways, as the messages differ: DISPLAY names a server that does not
// answer, or DISPLAY is removed.
const NoDisplayRun noDisplayRuns[] {
    { "VST3WindowDisplayAbsent", { QVN_PLUGIN_HOST, QVN_VST3_BUNDLE, "window" }, absentDisplay, "qvn_plugin_host: no display: cannot open the X display \":987\"" },
    { "LV2WindowDisplayAbsent", { QVN_PLUGIN_HOST, QVN_LV2_BUNDLE, "window" }, absentDisplay, "qvn_plugin_host: no display: cannot open the X display \":987\"" },
    { "VST3WindowDisplayUnset", { QVN_PLUGIN_HOST, QVN_VST3_BUNDLE, "window" }, "DISPLAY", "qvn_plugin_host: no display: DISPLAY is not set" },
    { "LV2WindowDisplayUnset", { QVN_PLUGIN_HOST, QVN_LV2_BUNDLE, "window" }, "DISPLAY", "qvn_plugin_host: no display: DISPLAY is not set" },
    { "StandaloneDisplayAbsent", { QVN_STANDALONE }, absentDisplay, "Qvn Tessaline 3: no display: cannot open the X display \":987\"" },
    { "StandaloneDisplayUnset", { QVN_STANDALONE }, "DISPLAY", "Qvn Tessaline 3: no display: DISPLAY is not set" },
};

class WithoutDisplay : public testing::TestWithParam<NoDisplayRun>
{
protected:
    ToolTestFiles files;
};

TEST_P(WithoutDisplay, SaysSoInOneLineAndExitsWithStatus1)
{
    const auto& run = GetParam();
    // The program is the first element and the rest are its arguments. For the Standalone there is
    // no rest, and the range is empty. A row needs at least the program, or begin() + 1 would be
    // out of range.
    const std::vector<std::string> arguments(run.command.begin() + 1, run.command.end());
    // HOME points to the test folder, so anything a program keeps there stays away from the user's
    // real settings.
    const ToolResult result = runTool(run.command.front(), arguments, files.folder(), { run.environment, "HOME=" + files.folder().string() });
    EXPECT_EQ(result.exitStatus, 1);
    // Position 0 means the text opens with the fragment; a library's message printed ahead of it
    // would fail here.
    EXPECT_EQ(result.err.find(run.stderrFragment), 0u) << result.err;
    // Exactly one newline, so nothing may follow the message either.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutDisplay, testing::ValuesIn(noDisplayRuns),
                         [](const auto& info) { return std::string(info.param.name); });

struct Bundle
{
    const char* format;
    const char* path;
};
const Bundle bundles[] { { "VST3", QVN_VST3_BUNDLE }, { "LV2", QVN_LV2_BUNDLE } };

void PrintTo(const Bundle& bundle, std::ostream* stream)
{
    *stream << bundle.format;
}

// Runs each test once per bundle, with a new set of files each time.
class PluginHostEnvironment : public testing::TestWithParam<Bundle>
{
protected:
    // The environment entries take the same form as in the table above: "NAME=value" sets a
    // variable.
    ToolResult host(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
    {
        return runTool(QVN_PLUGIN_HOST, arguments, files.folder(), environment);
    }

    ToolTestFiles files;
};

// A display that goes away mid-run cannot end a run that never connected to it.
TEST_P(PluginHostEnvironment, DescribeAndProcessNeverConnectToTheDisplay)
{
    // Made before the runs, which need its name, and kept until the end of the test so that it can
    // count connections from all of them.
    const CountingDisplay display;
    const std::vector<std::string> environment { "DISPLAY=" + display.name() };
    const ToolResult described = host({ GetParam().path, "describe" }, environment);
    EXPECT_EQ(described.exitStatus, 0) << described.err;
    const ToolResult processed = host({ GetParam().path, "process", "stereo.wav", "out.wav" }, environment);
    EXPECT_EQ(processed.exitStatus, 0) << processed.err;
    // Has to be checked before the window run below, which does connect and would raise the count.
    EXPECT_EQ(display.connections(), 0);

    // The stand-in counts a real client: window connects, is hung up on, and says so.
    const ToolResult window = host({ GetParam().path, "window" }, environment);
    EXPECT_EQ(window.exitStatus, 1);
    EXPECT_NE(window.err.find("no display: cannot open the X display \"" + display.name() + "\""), std::string::npos) << window.err;
    // Shows that the 0 above is a real result and not a counter that stays still. More than one
    // connection is allowed, as a client may try again.
    EXPECT_GE(display.connections(), 1);
}

TEST_P(PluginHostEnvironment, ReadsAndWritesFileNamesInUtf8)
{
    // The input gets a name outside ASCII as well, so reading and writing are both tested in one
    // run.
    fs::copy_file(files / "stereo.wav", files / "in \u00fc.wav");
    const ToolResult result = host({ GetParam().path, "process", "in \u00fc.wav", "out \u00e9.wav" });
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(fs::exists(files / "out \u00e9.wav"));
    const auto written = readBack(files / "out \u00e9.wav");
    ASSERT_TRUE(written.has_value());
    // All the frames of the copied input have to arrive, so a file that was merely created under
    // the right name is not enough.
    EXPECT_EQ(written->getNumSamples(), 4800);
    // Nothing was written under a misread name ("out Ã©.wav").
    for (const auto& entry : fs::directory_iterator(files.folder()))
        if (entry.path().filename().string().starts_with("out") && entry.path().filename() != "out \u00e9.wav")
            ADD_FAILURE() << "also written: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Bundles, PluginHostEnvironment, testing::ValuesIn(bundles),
                         [](const auto& info) { return std::string(info.param.format); });

// JUCE's LV2 host writes the LV2 core bundles into the temporary directory; whatever way a
// run ends, they are gone after it.
struct Lv2Run
{
    const char* name;
    std::vector<std::string> arguments; // after the bundle
    std::vector<std::string> environment;
    // Checked along with the folder, so that a row really ends in the way it is meant to.
    int exitStatus;
};

void PrintTo(const Lv2Run& run, std::ostream* stream)
{
    *stream << run.name;
}

// The rows cover success, a refused value, an output that cannot be written and a missing display,
// so cleaning up is tested on early exits as well as on normal ones.
const Lv2Run lv2Runs[] {
    { "Describe", { "describe" }, {}, 0 },
    { "Process", { "process", "stereo.wav", "out.wav" }, {}, 0 },
    { "UnknownValue", { "process", "stereo.wav", "out.wav", "--set", "Bit Depth=99" }, {}, 2 },
    { "UnwritableOutput", { "process", "stereo.wav", "missing/out.wav" }, {}, 1 },
    { "WindowDisplayAbsent", { "window" }, { absentDisplay }, 1 },
};

class Lv2TemporaryFiles : public testing::TestWithParam<Lv2Run>
{
protected:
    ToolTestFiles files;
};

TEST_P(Lv2TemporaryFiles, AreRemovedHoweverTheRunEnds)
{
    // A temporary folder for this run alone: whatever is in it afterwards was left by the host.
    const fs::path temporary = files / "tmp";
    // Has to exist before the host starts, as it is given to it as TMPDIR.
    fs::create_directory(temporary);
    std::vector<std::string> arguments { QVN_LV2_BUNDLE };
    // The bundle's path comes first on the command line, then the command and its options from the
    // row.
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    std::vector<std::string> environment { "TMPDIR=" + temporary.string() };
    // Adds the row's own variables to TMPDIR and does not replace it, so every row writes to the
    // folder being checked.
    environment.insert(environment.end(), GetParam().environment.begin(), GetParam().environment.end());

    const ToolResult result = runTool(QVN_PLUGIN_HOST, arguments, files.folder(), environment);
    EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.err;
    // Looked at only once the host has ended. An empty folder gives no failure; otherwise each
    // leftover entry is reported with its path.
    for (const auto& left : fs::directory_iterator(temporary))
        ADD_FAILURE() << "left in the temporary directory: " << left.path();
}

INSTANTIATE_TEST_SUITE_P(Table, Lv2TemporaryFiles, testing::ValuesIn(lv2Runs),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
