// The tools' output files: the standard float WAV layout, read by sox without a warning.
#include "FloatWavWriter.h"
#include "ToolRun.h"
#include "ToolTestFiles.h"

#include "base/FaultyFileSystemCalls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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
    FloatWavWriter writer(files / "three.wav", 2, 44100, 3);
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
    EXPECT_THROW(FloatWavWriter(files / "wide.wav", 16384, 48000, 1), std::runtime_error);
    EXPECT_THROW(FloatWavWriter(files / "none.wav", 0, 48000, 1), std::runtime_error);
    EXPECT_THROW(FloatWavWriter(files / "missing" / "out.wav", 2, 48000, 1), std::runtime_error);
}

// A file whose header announced other than what arrived gets the count that arrived.
TEST(FloatWavWriter, AFileGetsTheFrameCountWritten)
{
    ToolTestFiles files;
    const float frames[] { 0.5f, -0.25f };
    FloatWavWriter writer(files / "one.wav", 2, 44100, 7);
    writer.writeFrames(frames, 1);
    writer.finish();
    const std::string bytes = fileBytes(files / "one.wav");
    EXPECT_EQ(bytes.substr(4, 4), le32(58 - 8 + 8));
    EXPECT_EQ(bytes.substr(46, 4), le32(1));
    EXPECT_EQ(bytes.substr(54, 4), le32(8));
}

// A reader of a pipe that tells the format from its first read (sox -) fails on a header that
// arrives alone: a directly written output sends the header with the samples after it.
struct RecordedWrites : FileSystemCalls
{
    ssize_t write(int descriptor, const void* data, size_t size) override
    {
        sizes.push_back(size);
        bytes.append(static_cast<const char*>(data), size);
        return FileSystemCalls::write(descriptor, data, size);
    }

    std::vector<std::size_t> sizes;
    std::string bytes;
};

TEST(FloatWavWriter, ADirectOutputSendsTheHeaderWithTheSamples)
{
    RecordedWrites calls;
    const ScopedFileSystemCalls installed(calls);
    const float frames[] { 0.5f, -0.25f, 1.0f, 0.0f, -1.0f, 0.125f };
    FloatWavWriter writer("/dev/null", 2, 44100, 3);
    writer.writeFrames(frames, 2);
    writer.writeFrames(frames + 4, 1);
    writer.finish();
    EXPECT_EQ(calls.sizes, std::vector<std::size_t> { 58 + 3 * 2 * 4 });
}

// Frames not known before writing (a FLAC file's): a directly written output announces the streamed
// sizes and takes any count, a file gets the count that arrived.
TEST(FloatWavWriter, FramesNotKnownBeforeWriting)
{
    const float frames[] { 0.5f, -0.25f, 1.0f, 0.0f, -1.0f, 0.125f };
    RecordedWrites calls;
    {
        const ScopedFileSystemCalls installed(calls);
        FloatWavWriter writer("/dev/null", 2, 44100, std::nullopt);
        writer.writeFrames(frames, 3);
        writer.finish();
    }
    ASSERT_EQ(calls.bytes.size(), 58u + 3 * 2 * 4);
    for (const std::size_t field : { 4, 46, 54 }) // the RIFF size, the fact chunk's frames, the data size
        EXPECT_EQ(calls.bytes.substr(field, 4), le32(0xffffffff)) << field;

    ToolTestFiles files;
    for (const std::optional<std::uint64_t> announced : { std::optional<std::uint64_t> {}, std::optional<std::uint64_t> { 3 } })
    {
        FloatWavWriter writer(files / (announced ? "known.wav" : "unknown.wav"), 2, 44100, announced);
        writer.writeFrames(frames, 3);
        writer.finish();
    }
    EXPECT_EQ(fileBytes(files / "unknown.wav"), fileBytes(files / "known.wav"));
}

// One row per step of writing a file that can fail, the first write (the header, in the constructor)
// included, over an earlier result and where there was none: the error is named, what was on disk
// stays byte for byte and no temporary file is left. A failure after the rename leaves the new file
// in place, reported, as it is not known to be on disk.
struct FailingStep
{
    FaultyFileSystemCalls::Fault fault;
    const char* message;
    bool newFileInPlace = false;
};

void PrintTo(const FailingStep& row, std::ostream* stream)
{
    *stream << row.fault.what;
}

using Step = FaultyFileSystemCalls::Step;

const FailingStep failingSteps[] {
    { { "EMFILE opening the folder", Step::folderOpen, EMFILE }, "Too many open files" },
    { { "ENOSPC creating the temporary", Step::temporaryOpen, ENOSPC }, "No space left on device" },
    { { .what = "a full disk: the first write fails", .roomLeft = 0 }, "No space left on device" },
    { { "EIO on the first write", Step::write, EIO }, "Input/output error" },
    { { .what = "a device that takes nothing", .largestWrite = 0 }, "No space left on device" },
    { { .what = "a disk with 10,000 bytes free: a short write, then ENOSPC", .roomLeft = 10000 }, "No space left on device" },
    { { .what = "a device that reports bytes written that it did not write", .writesClaimAll = true }, "Input/output error" },
    { { "EIO writing the frame count into the header", Step::overwrite, EIO }, "Input/output error" },
    { { "EIO reading the size", Step::sizeCheck, EIO }, "Input/output error" },
    { { "EIO from fsync", Step::fileSync, EIO }, "Input/output error" },
    { { "EXDEV from rename", Step::rename, EXDEV }, "Invalid cross-device link" },
    { { "EIO syncing the folder", Step::folderSync, EIO }, "Input/output error", true },
    { { "EIO closing the file", Step::close, EIO }, "Input/output error", true },
};

class FloatWavWriterFailure : public testing::TestWithParam<FailingStep>
{
};

TEST_P(FloatWavWriterFailure, LeavesWhatWasThereAndNoTemporary)
{
    const FailingStep& row = GetParam();
    const std::vector<float> frames(4096 * 2, 0.5f);
    // Fewer frames than announced, so that the header is written over at the end.
    const auto writeOutput = [&frames](const std::filesystem::path& file) {
        FloatWavWriter writer(file, 2, 48000, 4096 * 5);
        for (int i = 0; i < 4; ++i)
            writer.writeFrames(frames.data(), 4096);
        writer.finish();
    };
    ToolTestFiles files;
    writeOutput(files / "expected.wav");
    const std::string expected = fileBytes(files / "expected.wav");

    for (const bool earlier : { true, false })
    {
        SCOPED_TRACE(earlier ? "over an earlier result" : "no file yet");
        const auto folder = files / (earlier ? "earlier" : "none");
        std::filesystem::create_directory(folder);
        if (earlier)
            std::ofstream(folder / "out.wav") << "an earlier result";
        FaultyFileSystemCalls calls(row.fault);
        try
        {
            const ScopedFileSystemCalls installed(calls);
            writeOutput(folder / "out.wav");
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), "cannot write " + (folder / "out.wav").string() + ": " + row.message);
        }
        const std::vector<std::filesystem::path> entries(std::filesystem::directory_iterator(folder), {});
        if (row.newFileInPlace || earlier)
        {
            EXPECT_EQ(fileBytes(folder / "out.wav"), row.newFileInPlace ? expected : "an earlier result");
        }
        EXPECT_EQ(entries, (earlier || row.newFileInPlace ? std::vector { folder / "out.wav" } : std::vector<std::filesystem::path> {}));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FloatWavWriterFailure, testing::ValuesIn(failingSteps), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.fault.what))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
});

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
