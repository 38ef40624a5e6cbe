// The tools' output files: the standard float WAV layout, read by sox without a warning.
#include "FloatWavWriter.h"
#include "ToolRun.h"
#include "ToolTestFiles.h"

#include "base/FileSystemCalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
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
        return FileSystemCalls::write(descriptor, data, size);
    }

    std::vector<std::size_t> sizes;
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

// One row per file call that fails after writing began: what was on disk stays byte for byte and
// no temporary file is left.
enum class Failure
{
    shortWriteThenDiskFull, // the third write takes half, the next ones fail with ENOSPC
    writeOfNothing,         // from the third write on, nothing is written
    fsync,
    rename,
};

struct FailingWavCalls : FileSystemCalls
{
    explicit FailingWavCalls(Failure chosen) : failure(chosen) {}

    ssize_t write(int descriptor, const void* data, size_t size) override
    {
        const bool writesFail = failure == Failure::shortWriteThenDiskFull || failure == Failure::writeOfNothing;
        if (!writesFail || --writesUntilFailure > 0)
            return FileSystemCalls::write(descriptor, data, size);
        if (failure == Failure::writeOfNothing)
            return 0;
        if (writesUntilFailure == 0)
            return FileSystemCalls::write(descriptor, data, size / 2);
        errno = ENOSPC;
        return -1;
    }
    int fsync(int descriptor) override
    {
        if (failure != Failure::fsync)
            return FileSystemCalls::fsync(descriptor);
        errno = EIO;
        return -1;
    }
    int rename(const char* from, const char* to) override
    {
        if (failure != Failure::rename)
            return FileSystemCalls::rename(from, to);
        errno = EXDEV;
        return -1;
    }

    Failure failure;
    int writesUntilFailure = 3;
};

struct FailingCall
{
    const char* name;
    Failure failure;
    const char* message;
};

void PrintTo(const FailingCall& row, std::ostream* stream)
{
    *stream << row.name;
}

const FailingCall failingCalls[] {
    { "ShortWriteThenDiskFull", Failure::shortWriteThenDiskFull, "No space left on device" },
    { "WriteOfNothing", Failure::writeOfNothing, "No space left on device" },
    { "FsyncFails", Failure::fsync, "Input/output error" },
    { "RenameFails", Failure::rename, "Invalid cross-device link" },
};

class FloatWavWriterFailure : public testing::TestWithParam<FailingCall>
{
};

TEST_P(FloatWavWriterFailure, LeavesTheExistingFileWhole)
{
    ToolTestFiles files;
    const auto folder = files / "out";
    std::filesystem::create_directory(folder);
    std::ofstream(folder / "out.wav") << "an earlier result";
    FailingWavCalls calls(GetParam().failure);
    const ScopedFileSystemCalls installed(calls);
    const std::vector<float> frames(4096 * 2, 0.5f);
    try
    {
        FloatWavWriter writer(folder / "out.wav", 2, 48000, 4096 * 4);
        for (int i = 0; i < 4; ++i)
            writer.writeFrames(frames.data(), 4096);
        writer.finish();
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("cannot write " + (folder / "out.wav").string() + ": " + GetParam().message), std::string::npos) << error.what();
    }
    EXPECT_EQ(fileBytes(folder / "out.wav"), "an earlier result");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, FloatWavWriterFailure, testing::ValuesIn(failingCalls),
                         [](const auto& info) { return std::string(info.param.name); });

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
