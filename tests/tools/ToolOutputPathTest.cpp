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

#include <cstdlib>
#include <set>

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

// One row per way the output may name the input, in a shell (whose "$@" is the tool's command line
// with stereo.wav as its input): closed standard descriptors, which the input file would otherwise
// take, and names that lead to the input. The input stays byte for byte; the tool says so where it
// refuses.
struct OutputNamingTheInput
{
    const char* name;
    const char* script;
    const char* output;
    int exitStatus;
    const char* stderrFragment; // "" where the run succeeds
};

void PrintTo(const OutputNamingTheInput& row, std::ostream* stream)
{
    *stream << row.name;
}

const OutputNamingTheInput outputsNamingTheInput[] {
    // A closed descriptor is /dev/null to the tool: the WAV data goes nowhere, the input stays.
    { "StandardOutputClosed", "\"$@\" >&-", "-", 0, "" },
    { "StandardOutputClosedNamedDevStdout", "\"$@\" >&-", "/dev/stdout", 0, "" },
    { "StandardErrorClosedNamedDevStderr", "\"$@\" 2>&- >/dev/null", "/dev/stderr", 0, "" },
    { "EveryStandardDescriptorClosed", "\"$@\" <&- >&- 2>&-", "-", 0, "" },
    { "StandardInputClosed", "\"$@\" <&- >piped.wav", "-", 0, "" },
    { "StandardOutputAppendingToTheInput", "\"$@\" >>stereo.wav", "-", 2, "is the input file; name another output file\n" },
    { "DescriptorOpenOnTheInput", "\"$@\" 3<stereo.wav", "/dev/fd/3", 2, "is the input file; name another output file\n" },
    { "HardLinkOfTheInput", "ln stereo.wav hard.wav && \"$@\"", "hard.wav", 2, "is the input file; name another output file\n" },
    { "LinkToTheInput", "ln -s stereo.wav link.wav && \"$@\"", "link.wav", 2, "is the input file; name another output file\n" },
    { "LinkToTheInputsFolder", "ln -s . here && \"$@\"", "here/stereo.wav", 2, "is the input file; name another output file\n" },
};

class ToolOutputNamingTheInput : public testing::TestWithParam<std::tuple<Tool, OutputNamingTheInput>>
{
protected:
    ToolTestFiles files;
};

TEST_P(ToolOutputNamingTheInput, NeverWritesTheInput)
{
    const auto& [tool, row] = GetParam();
    const std::string input = fileBytes(files / "stereo.wav");
    std::vector<std::string> shellArguments { "-c", row.script, "bash", tool.program };
    shellArguments.insert(shellArguments.end(), tool.beforeOutput.begin(), tool.beforeOutput.end());
    shellArguments.push_back(row.output);
    shellArguments.insert(shellArguments.end(), tool.afterOutput.begin(), tool.afterOutput.end());
    const ToolResult result = runTool("/bin/bash", shellArguments, files.folder());
    EXPECT_EQ(result.exitStatus, row.exitStatus) << result.err;
    if (*row.stderrFragment != '\0')
    {
        EXPECT_NE(result.err.find(row.stderrFragment), std::string::npos) << result.err;
    }
    EXPECT_EQ(HostileEntries::at(files / "stereo.wav"), (Entry { Entry::Kind::file, input }));
    expectNoHiddenEntries(files.folder());
}

// The input opened after the checks on paths, at the lowest free descriptor, and the output named
// by that descriptor's path: only the files once open tell them apart. Every name of the first free
// descriptors either leads elsewhere or is refused; the input stays byte for byte. qvn_render_wav
// holds its input open while it opens its output, so one of those names is its input.
TEST_P(ToolOutputPath, TheInputsOwnDescriptorIsRefused)
{
    const std::string input = fileBytes(files / "stereo.wav");
    bool refused = false;
    for (int descriptor = 3; descriptor < 8; ++descriptor)
    {
        const std::string output = "/dev/fd/" + std::to_string(descriptor);
        SCOPED_TRACE(output);
        const ToolResult result = run(output);
        if (result.err.find("cannot write " + output + ": it is the input file; name another output file\n") != std::string::npos)
        {
            EXPECT_EQ(result.exitStatus, 1);
            refused = true;
        }
        EXPECT_EQ(HostileEntries::at(files / "stereo.wav"), (Entry { Entry::Kind::file, input }));
        expectNoHiddenEntries(files.folder());
    }
    if (std::string(GetParam().program) == QVN_RENDER_WAV)
    {
        EXPECT_TRUE(refused);
    }
}

// WAV data is never printed on a terminal (as compressors refuse it): standard output named while it
// is one is refused before anything is read; a file named is written as ever, its summary on the terminal.
TEST_P(ToolOutputPath, StandardOutputOnATerminalIsRefused)
{
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const std::string script = std::string("\"$@\" >") + ::ptsname(terminal);
    for (const char* output : { "-", "/dev/stdout", "out.wav" })
    {
        SCOPED_TRACE(output);
        const bool refused = std::string(output) != "out.wav";
        const ToolResult result = runInShell(script, output);
        std::string shown;
        char bytes[4096];
        for (ssize_t got; (got = ::read(terminal, bytes, sizeof bytes)) > 0;)
            shown.append(bytes, static_cast<std::size_t>(got));
        EXPECT_EQ(shown.find("RIFF"), std::string::npos);
        if (refused)
        {
            EXPECT_EQ(result.exitStatus, 2);
            EXPECT_NE(result.err.find("standard output is a terminal: WAV data is not written to one; redirect it to a file or a pipe "
                                      "(> out.wav), or name an output file\n"),
                      std::string::npos)
                << result.err;
        }
        else
        {
            EXPECT_EQ(result.exitStatus, 0) << result.err;
            EXPECT_EQ(fileBytes(files / "out.wav"), referenceOutput());
        }
    }
    ::close(terminal);
}

// The output is written as the system resolves its path, as sox writes it, whoever owns a link on the
// way and however its folder may be written: the link's final target is replaced, every link stays.
struct LinkedOutput
{
    const char* name;
    void (*make)(const fs::path& folder); // in the test's folder, beside target.wav holding oldBytes
    const char* output;
    int exitStatus;
    const char* stderrFragment;       // "" where the run succeeds
    const char* result;               // where the result is written; "" where the run fails
    std::vector<const char*> links;   // links that stay as they were
};

void PrintTo(const LinkedOutput& row, std::ostream* stream)
{
    *stream << row.name;
}

constexpr uid_t anotherUser = 12345;

// A studio's folder: group-writable, set-group-id, of a group the user's files are not in.
void makeGroupFolder(const fs::path& folder)
{
    fs::create_directory(folder / "shared");
    ASSERT_EQ(::lchown((folder / "shared").c_str(), ::geteuid(), 100), 0);
    ASSERT_EQ(::chmod((folder / "shared").c_str(), 02775), 0);
    std::ofstream(folder / "shared" / "take3.wav") << oldBytes;
}

const LinkedOutput linkedOutputs[] {
    { "UsersOwnLinkInAGroupFolder",
      [](const fs::path& folder) {
          makeGroupFolder(folder);
          fs::create_symlink("take3.wav", folder / "shared" / "latest.wav");
      },
      "shared/latest.wav", 0, "", "shared/take3.wav", { "shared/latest.wav" } },
    { "AnotherUsersLinkInAGroupFolder",
      [](const fs::path& folder) {
          makeGroupFolder(folder);
          fs::create_symlink("take3.wav", folder / "shared" / "latest.wav");
          ASSERT_EQ(::lchown((folder / "shared" / "latest.wav").c_str(), anotherUser, anotherUser), 0);
      },
      "shared/latest.wav", 0, "", "shared/take3.wav", { "shared/latest.wav" } },
    { "LinkToALink",
      [](const fs::path& folder) {
          fs::create_symlink("target.wav", folder / "middle.wav");
          fs::create_symlink("middle.wav", folder / "out.wav");
      },
      "out.wav", 0, "", "target.wav", { "out.wav", "middle.wav" } },
    { "LinkThroughALinkedFolder",
      [](const fs::path& folder) {
          fs::create_directory(folder / "takes");
          fs::create_symlink("takes", folder / "current");
          fs::create_symlink("../target.wav", folder / "takes" / "out.wav");
      },
      "current/out.wav", 0, "", "target.wav", { "current", "takes/out.wav" } },
    { "LinkToNothingYet",
      [](const fs::path& folder) { fs::create_symlink("new.wav", folder / "out.wav"); },
      "out.wav", 0, "", "new.wav", { "out.wav" } },
    { "LinkLoop",
      [](const fs::path& folder) {
          fs::create_symlink("b.wav", folder / "a.wav");
          fs::create_symlink("a.wav", folder / "b.wav");
      },
      "a.wav", 1, "a.wav: Too many levels of symbolic links\n", "", { "a.wav", "b.wav" } },
    { "LinkIntoAMissingFolder",
      [](const fs::path& folder) { fs::create_symlink("missing/out.wav", folder / "out.wav"); },
      "out.wav", 1, "out.wav: No such file or directory\n", "", { "out.wav" } },
};

class ToolLinkedOutput : public testing::TestWithParam<std::tuple<Tool, LinkedOutput>>
{
protected:
    ToolTestFiles files;
};

TEST_P(ToolLinkedOutput, ReplacesTheFinalTargetAndKeepsTheLinks)
{
    const auto& [tool, row] = GetParam();
    std::ofstream(files / "target.wav") << oldBytes;
    ASSERT_NO_FATAL_FAILURE(row.make(files.folder()));
    std::vector<std::pair<fs::path, Entry>> links;
    for (const char* link : row.links)
        links.emplace_back(files / link, HostileEntries::at(files / link));
    const auto arguments = [&tool](const std::string& output) {
        std::vector<std::string> result = tool.beforeOutput;
        result.push_back(output);
        result.insert(result.end(), tool.afterOutput.begin(), tool.afterOutput.end());
        return result;
    };
    ASSERT_EQ(runTool(tool.program, arguments("reference.wav"), files.folder()).exitStatus, 0);
    const std::string reference = fileBytes(files / "reference.wav");

    const ToolResult result = runTool(tool.program, arguments(row.output), files.folder());
    EXPECT_EQ(result.exitStatus, row.exitStatus) << result.err;
    if (*row.stderrFragment != '\0')
    {
        EXPECT_NE(result.err.find(row.stderrFragment), std::string::npos) << result.err;
    }
    if (*row.result != '\0')
        EXPECT_EQ(HostileEntries::at(files / row.result), (Entry { Entry::Kind::file, reference }));
    else
        EXPECT_EQ(HostileEntries::at(files / "target.wav"), (Entry { Entry::Kind::file, oldBytes }));
    for (const auto& [link, before] : links)
        EXPECT_EQ(HostileEntries::at(link), before) << link;
    for (const auto& entry : fs::recursive_directory_iterator(files.folder()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// In a sticky folder anyone may write (/tmp), another user's link is followed exactly where the
// kernel follows it (fs.protected_symlinks): the tool replaces nothing an open could not reach.
TEST_P(ToolOutputPath, AnotherUsersLinkInAStickyFolderIsFollowedAsTheKernelFollowsIt)
{
    const std::string reference = referenceOutput();
    fs::create_directory(files / "tmp");
    ASSERT_EQ(::chmod((files / "tmp").c_str(), 01777), 0);
    std::ofstream(files / "target.wav") << oldBytes;
    fs::create_symlink("../target.wav", files / "tmp" / "out.wav");
    ASSERT_EQ(::lchown((files / "tmp" / "out.wav").c_str(), anotherUser, anotherUser), 0);
    const int opened = ::open((files / "tmp" / "out.wav").c_str(), O_RDONLY | O_CLOEXEC);
    const bool kernelFollows = opened >= 0;
    if (opened >= 0)
        ::close(opened);

    const ToolResult result = run("tmp/out.wav");
    EXPECT_EQ(result.exitStatus, kernelFollows ? 0 : 1) << result.err;
    EXPECT_EQ(HostileEntries::at(files / "target.wav"), (Entry { Entry::Kind::file, kernelFollows ? reference : std::string(oldBytes) }));
    if (!kernelFollows)
    {
        EXPECT_NE(result.err.find("tmp/out.wav: Permission denied\n"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(fs::is_symlink(files / "tmp" / "out.wav"));
}

// A run that fails part-way through a link (a file size limit) leaves the link and its target as they were.
TEST_P(ToolOutputPath, AFailedWriteThroughALinkLeavesItsTarget)
{
    makeGroupFolder(files.folder());
    fs::create_symlink("take3.wav", files / "shared" / "latest.wav");
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const ToolResult result = runInShell("set -o pipefail; (ulimit -f 20; exec \"$@\") 2>&1 >/dev/null | cat >&2", "shared/latest.wav");
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("shared/latest.wav: File too large\n"), std::string::npos) << result.err;
    EXPECT_EQ(HostileEntries::at(files / "shared" / "take3.wav"), (Entry { Entry::Kind::file, oldBytes }));
    EXPECT_EQ(HostileEntries::at(files / "shared" / "latest.wav"), (Entry { Entry::Kind::link, "take3.wav" }));
    EXPECT_EQ(HostileEntries::namesIn(files / "shared"), (std::set<std::string> { "latest.wav", "take3.wav" }));
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolOutputPath, testing::ValuesIn(tools),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Table, ToolOutputNamingTheInput, testing::Combine(testing::ValuesIn(tools), testing::ValuesIn(outputsNamingTheInput)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Table, ToolLinkedOutput, testing::Combine(testing::ValuesIn(tools), testing::ValuesIn(linkedOutputs)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Table, ToolSpecialOutput, testing::Combine(testing::ValuesIn(tools), testing::ValuesIn(specialOutputs)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });
} // namespace
