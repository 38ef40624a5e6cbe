// What both tools do to the path named as their output: a regular file is replaced only by a
// finished result, a pipe or character device is written directly, and nothing the tool did not
// create is ever removed, however the run ends.
#include "FloatWavWriter.h"
#include "ToolCase.h"

#include "base/HostileEntries.h"
#include "base/SmallTmpfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;
using HostileEntries::Entry;

namespace
{
struct Tool
{
    const char* name;
    const char* program;
    std::vector<std::string> beforeOutput; // the arguments before the output path
    std::vector<std::string> afterOutput;  // settings that make the output the same on every run
};

void PrintTo(const Tool& tool, std::ostream* stream)
{
    *stream << tool.name;
}

const Tool tools[] {
    { "RenderWav", QVN_RENDER_WAV, { "stereo.wav" }, { "bd=Pass Thru" } },
    { "PluginHost", QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "process", "stereo.wav" }, { "--set", "Bit Depth=Pass Thru" } },
};

constexpr const char* oldBytes = "an earlier result, not a WAV file";

class ToolOutputPath : public testing::TestWithParam<Tool>
{
protected:
    std::vector<std::string> arguments(const std::string& output) const
    {
        std::vector<std::string> result = GetParam().beforeOutput;
        result.push_back(output);
        result.insert(result.end(), GetParam().afterOutput.begin(), GetParam().afterOutput.end());
        return result;
    }

    ToolResult run(const std::string& output) { return runTool(GetParam().program, arguments(output), files.folder()); }

    // The tool run by bash inside script, where "$@" stands for its command line.
    ToolResult runInShell(const std::string& script, const std::string& output)
    {
        std::vector<std::string> shellArguments { "-c", script, "bash", GetParam().program };
        const auto toolArguments = arguments(output);
        shellArguments.insert(shellArguments.end(), toolArguments.begin(), toolArguments.end());
        return runTool("/bin/bash", shellArguments, files.folder());
    }

    std::string referenceOutput()
    {
        const ToolResult result = run("reference.wav");
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return fileBytes(files / "reference.wav");
    }

    ToolTestFiles files;
};

TEST_P(ToolOutputPath, AnExistingFileIsReplacedByTheResultAndKeepsItsMode)
{
    std::ofstream(files / "out.wav") << oldBytes;
    fs::permissions(files / "out.wav", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const ToolResult result = run("out.wav");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(fileBytes(files / "out.wav"), referenceOutput());
    EXPECT_EQ(fs::status(files / "out.wav").permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    expectNoHiddenEntries(files.folder());
}

// A link is followed: the file it names gets the result, the link stays a link.
TEST_P(ToolOutputPath, ALinkToAFileStaysALink)
{
    std::ofstream(files / "target.wav") << oldBytes;
    fs::create_symlink("target.wav", files / "out.wav");
    const ToolResult result = run("out.wav");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(files / "out.wav"));
    EXPECT_EQ(fileBytes(files / "target.wav"), referenceOutput());
}

// Writing fails (a file size limit: EFBIG) at the first write or part-way, over an earlier result and
// where there was none, whether the caller left SIGXFSZ ignored or, as a plain shell does, at its
// default, which would end the tool: the tool says why, what was there stays byte for byte, nothing
// is left beside it.
TEST_P(ToolOutputPath, AFailedWriteLeavesWhatWasThere)
{
    for (const bool ignoredByTheCaller : { true, false })
        for (const bool earlier : { true, false })
            for (const char* blocks : { "0", "20" })
            {
                SCOPED_TRACE(std::string(ignoredByTheCaller ? "SIGXFSZ ignored" : "SIGXFSZ at its default") + ", "
                             + (earlier ? "over an earlier result" : "no file yet") + ", a limit of " + blocks + " blocks");
                fs::remove(files / "out.wav");
                if (earlier)
                    std::ofstream(files / "out.wav") << oldBytes;
                // An ignored signal stays ignored across exec. The tool's message goes through a pipe to a
                // reader without the limit.
                const auto previous = std::signal(SIGXFSZ, ignoredByTheCaller ? SIG_IGN : SIG_DFL);
                const ToolResult result = runInShell(std::string("set -o pipefail; (ulimit -f ") + blocks + "; exec \"$@\") 2>&1 >/dev/null | cat >&2", "out.wav");
                std::signal(SIGXFSZ, previous);
                EXPECT_EQ(result.exitStatus, 1);
                EXPECT_NE(result.err.find("out.wav: File too large\n"), std::string::npos) << result.err;
                EXPECT_EQ(HostileEntries::at(files / "out.wav"), (earlier ? Entry { Entry::Kind::file, oldBytes } : Entry {}));
                expectNoHiddenEntries(files.folder());
            }
}

// A run killed part-way (SIGKILL: no way out) leaves its temporary; the next run that writes the
// same output removes it, however the output is named: a bare name, through "./" or a full path.
TEST_P(ToolOutputPath, AKilledRunsTemporaryGoesWithTheNextRun)
{
    for (const std::string& output : std::vector<std::string> { "out.wav", "./out.wav", (files / "out.wav").string() })
    {
        SCOPED_TRACE(output);
        HostileEntries::writeFile(files / ".out_temp99999-abcdef.wav", "half a killed run's output");
        const ToolResult result = run(output);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        expectNoHiddenEntries(files.folder());
    }
    EXPECT_EQ(fileBytes(files / "out.wav"), referenceOutput());
}

// Names up to the 255 bytes a folder entry takes are written, though the temporary's name beside
// them must be cut to fit; one byte more is refused as the file system refuses it, and nothing is left.
TEST_P(ToolOutputPath, NamesUpToTheLongestAFolderTakesAreWritten)
{
    const std::string reference = referenceOutput();
    fs::remove(files / "reference.wav");
    for (const std::size_t length : { 237u, 238u, 255u })
    {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".wav";
        const ToolResult result = run(name);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(fileBytes(files / name), reference);
        expectNoHiddenEntries(files.folder());
        fs::remove(files / name);
    }
    const std::string tooLong = std::string(252, 'n') + ".wav";
    const ToolResult result = run(tooLong);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find(".wav: File name too long\n"), std::string::npos) << result.err;
    expectNoHiddenEntries(files.folder());
    EXPECT_EQ(HostileEntries::at(files / tooLong), Entry {});
}

// An output named as another audio format would get WAV data under that name: refused before
// anything is read or written, and an earlier file of that name stays byte for byte.
TEST_P(ToolOutputPath, AnOutputNamedAsAnotherFormatIsRefused)
{
    for (const bool earlier : { true, false })
        for (const char* name : { "out.flac", "out.mp3", "out.MP3", "out.aiff", "out.ogg", "out.snd", "out.mp4", "out.mka",
                                  "out.webm", "out.ac3", "out.mp2", "out.raw" })
        {
            SCOPED_TRACE(std::string(name) + (earlier ? ", over an earlier file" : ", no file yet"));
            fs::remove(files / name);
            if (earlier)
                std::ofstream(files / name) << oldBytes;
            const ToolResult result = run(name);
            EXPECT_EQ(result.exitStatus, 2);
            EXPECT_NE(result.err.find(std::string("the output ") + name + " is named " + fs::path(name).extension().string()
                                      + ", but the output is WAV (32-bit float); name it .wav\n"),
                      std::string::npos)
                << result.err;
            EXPECT_EQ(HostileEntries::at(files / name), (earlier ? Entry { Entry::Kind::file, oldBytes } : Entry {}));
            expectNoHiddenEntries(files.folder());
        }
}

// A real full disk (a tmpfs with no page free): the first write fails.
TEST_P(ToolOutputPath, AFullDiskLeavesWhatWasThere)
{
    const SmallTmpfs disk(64);
    if (!disk.isAvailable())
        GTEST_SKIP() << disk.whyUnavailable();
    HostileEntries::writeFile(disk.folder() / "earlier" / "out.wav", oldBytes);
    fs::create_directory(disk.folder() / "none");
    ASSERT_TRUE(disk.fillLeaving(0));
    for (const bool earlier : { true, false })
    {
        SCOPED_TRACE(earlier ? "over an earlier result" : "no file yet");
        const fs::path folder = disk.folder() / (earlier ? "earlier" : "none");
        const ToolResult result = run((folder / "out.wav").string());
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(result.err.find("out.wav: No space left on device"), std::string::npos) << result.err;
        EXPECT_EQ(HostileEntries::at(folder / "out.wav"), (earlier ? Entry { Entry::Kind::file, oldBytes } : Entry {}));
        EXPECT_EQ(HostileEntries::namesIn(folder), earlier ? std::set<std::string> { "out.wav" } : std::set<std::string> {});
    }
}

// A disk that fills part-way through a long result, after many pieces were written: the temporary
// goes, and what was there stays byte for byte.
TEST_P(ToolOutputPath, ADiskThatFillsPartWayLeavesWhatWasThere)
{
    const SmallTmpfs disk(8192);
    if (!disk.isAvailable())
        GTEST_SKIP() << disk.whyUnavailable();
    {
        // Ten seconds of stereo: 3.8 MB of output.
        const std::vector<float> second(std::size_t { 48000 } * 2, 0.25f);
        FloatWavWriter writer(files / "long.wav", 2, 48000, std::uint64_t { 48000 } * 10);
        for (int i = 0; i < 10; ++i)
            writer.writeFrames(second.data(), 48000);
        writer.finish();
    }
    HostileEntries::writeFile(disk.folder() / "out.wav", oldBytes);
    ASSERT_TRUE(disk.fillLeaving(std::size_t { 1 } << 20));
    std::vector<std::string> longInput = arguments((disk.folder() / "out.wav").string());
    std::replace(longInput.begin(), longInput.end(), std::string("stereo.wav"), std::string("long.wav"));
    const ToolResult result = runTool(GetParam().program, longInput, files.folder());

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("out.wav: No space left on device"), std::string::npos) << result.err;
    EXPECT_EQ(HostileEntries::at(disk.folder() / "out.wav"), (Entry { Entry::Kind::file, oldBytes }));
    EXPECT_EQ(HostileEntries::namesIn(disk.folder()), (std::set<std::string> { "filler", "out.wav" }));
}

// One row per output that is no regular file: what the tool says, and that the entry is still
// there, as what it was.
struct SpecialOutput
{
    const char* name;
    bool (*make)(const fs::path& at); // false when this machine does not let the test make it
    const char* stderrFragment;
    fs::file_type typeAfter; // of the entry itself, links not followed
};

void PrintTo(const SpecialOutput& row, std::ostream* stream)
{
    *stream << row.name;
}

const SpecialOutput specialOutputs[] {
    { "LinkToDevFull", [](const fs::path& at) { fs::create_symlink("/dev/full", at); return true; },
      "out.wav: No space left on device", fs::file_type::symlink },
    { "CopyOfDevFull", [](const fs::path& at) { return ::mknod(at.c_str(), S_IFCHR | 0644, makedev(1, 7)) == 0; },
      "out.wav: No space left on device", fs::file_type::character },
    // An unbound loop device: refused before it is opened.
    { "BlockDevice", [](const fs::path& at) { return ::mknod(at.c_str(), S_IFBLK | 0644, makedev(7, 250)) == 0; },
      "out.wav: it is a block device; name a file, a pipe or a character device", fs::file_type::block },
    { "Folder", [](const fs::path& at) { return fs::create_directory(at); },
      "out.wav: it is a folder", fs::file_type::directory },
};

class ToolSpecialOutput : public testing::TestWithParam<std::tuple<Tool, SpecialOutput>>
{
protected:
    ToolTestFiles files;
};

TEST_P(ToolSpecialOutput, FailsWithAMessageAndLeavesTheEntry)
{
    const auto& [tool, row] = GetParam();
    if (!row.make(files / "out.wav"))
        GTEST_SKIP() << "this machine does not let the test create " << row.name;
    std::vector<std::string> arguments = tool.beforeOutput;
    arguments.push_back("out.wav");
    const ToolResult result = runTool(tool.program, arguments, files.folder());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find(row.stderrFragment), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(fs::symlink_status(files / "out.wav").type(), row.typeAfter);
    expectNoHiddenEntries(files.folder());
}

// A pipe gets the same bytes a file does, written as they come: the header announces the frames.
TEST_P(ToolOutputPath, WritesANamedPipeDirectly)
{
    const std::string reference = referenceOutput();
    ASSERT_EQ(::mkfifo((files / "out.wav").c_str(), 0644), 0);
    std::string piped;
    std::thread reader([&] { piped = fileBytes(files / "out.wav"); });
    const ToolResult result = run("out.wav");
    // A tool that never opened the pipe would leave the reader waiting for a writer.
    if (const int unblock = ::open((files / "out.wav").c_str(), O_WRONLY | O_NONBLOCK); unblock >= 0)
        ::close(unblock);
    reader.join();
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(piped, reference);
    EXPECT_EQ(fs::symlink_status(files / "out.wav").type(), fs::file_type::fifo);
}

// tool ... /dev/stdout | sox - ... (or - for /dev/stdout): the WAV data alone goes down the pipe, the
// summary to stderr.
TEST_P(ToolOutputPath, WritesStandardOutputIntoAPipe)
{
    const std::string reference = referenceOutput();
    for (const char* output : { "/dev/stdout", "-" })
    {
        SCOPED_TRACE(output);
        const ToolResult result = runInShell("set -o pipefail; \"$@\" | cat > piped.wav", output);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(fileBytes(files / "piped.wav"), reference);
        EXPECT_NE(result.err.find("peak "), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(files / "-"));
    }
}

// sox tells a piped file's format from its first read, which fails on a header that arrives alone;
// every sample must then reach sox's output.
TEST_P(ToolOutputPath, StandardOutputIsReadBySoxFromAPipe)
{
    const std::string reference = referenceOutput();
    for (const char* output : { "/dev/stdout", "-" })
    {
        SCOPED_TRACE(output);
        const ToolResult result = runInShell("set -o pipefail; \"$@\" | sox - -t raw samples.raw", output);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        constexpr std::size_t headerBytes = 58;
        ASSERT_GT(reference.size(), headerBytes);
        EXPECT_EQ(fileBytes(files / "samples.raw").size(), reference.size() - headerBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolOutputPath, testing::ValuesIn(tools),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Table, ToolSpecialOutput, testing::Combine(testing::ValuesIn(tools), testing::ValuesIn(specialOutputs)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });
} // namespace
