// Input files as both tools meet them: one the user may not read gets the system's reason; the
// shapes writers and damage leave around the audio are read as the audio they hold, or refused with
// one reason, the same from both, and nothing written; the frames written are each the sample read.
#include "tools/HeaderShapeFiles.h"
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
    std::vector<std::string> passThru;    // after the output path: the samples are written as read
};

void PrintTo(const Tool& tool, std::ostream* stream)
{
    *stream << tool.name;
}

const Tool tools[] {
    { "RenderWav", QVN_RENDER_WAV, {}, { "bd=pass thru" } },
    { "PluginHost", QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "process" }, { "--set", "Bit Depth=Pass Thru" } },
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
    // Every frame it holds is read, past the count its STREAMINFO announces.
    { "FlacAnnouncingHalfItsFrames", "short-count.flac", 0, "short-count.flac's STREAMINFO announces 2400 frames: the 4800 frames to the end of the file were read\n", 4800 },
    // Tags that tag editors append after a FLAC file's frames, or put before any file, are skipped as
    // libsndfile, sox and ffmpeg skip them.
    { "FlacWithId3v1After", "id3v1.flac", 0, "", 4800 },
    { "FlacWithApev2After", "apev2.flac", 0, "", 4800 },
    { "FlacWithApev2WithoutItsHeaderAfter", "apev2-footer-only.flac", 0, "", 4800 },
    { "FlacWithApev2AndId3v1After", "apev2-id3v1.flac", 0, "", 4800 },
    // A tag larger than the audio before it is no tag: the bytes reach the decoder, which reads every
    // frame before them.
    { "FlacWithAnOversizedApev2Footer", "apev2-oversized.flac", 0, "", 4800 },
    { "WavBehindAnId3v2TagPassingTheEnd", "id3v2-past-the-end.wav", 1, "id3v2-past-the-end.wav: not a WAV, AIFF or FLAC file\n", -1 },
    { "WavBehindId3v2", "id3v2.wav", 0, "", 4800 },
    { "AiffBehindId3v2", "id3v2.aiff", 0, "", 4800 },
    // A FLAC file is read up to its first frame that cannot be decoded (its frames hold 4096 samples),
    // with a warning, as a WAV or AIFF file cut short is read to its end.
    { "FlacCutByAByte", "cut-by-1.flac", 0,
      "cut-by-1.flac is cut short or damaged: its frames can be decoded only up to frame 4096 of the 4800 its header announces\n", 4096 },
    { "FlacCutBy10Bytes", "cut-by-10.flac", 0,
      "cut-by-10.flac is cut short or damaged: its frames can be decoded only up to frame 4096 of the 4800 its header announces\n", 4096 },
    { "FlacCutInItsFirstFrame", "cut-short.flac", 0,
      "cut-short.flac is cut short or damaged: its frames can be decoded only up to frame 0 of the 4800 its header announces\n", 0 },
    { "FlacWithoutACountCutByAByte", "no-count-cut-by-1.flac", 0,
      "no-count-cut-by-1.flac is cut short or damaged: its frames can be decoded only up to frame 4096\n", 4096 },
    { "FlacDamagedInItsLastFrame", "damaged-end.flac", 0,
      "damaged-end.flac is cut short or damaged: its frames can be decoded only up to frame 4096 of the 4800 its header announces\n", 4096 },
    // A header alone is cut short whatever its container, as header-only.flac.
    { "WavHeaderAlone", "header-only.wav", 0, "header-only.wav is cut short: 0 of the 4800 frames its header announces were read\n", 0 },
    { "AiffHeaderAlone", "header-only.aiff", 0, "header-only.aiff is cut short: 0 of the 4800 frames its header announces were read\n", 0 },
    { "AiffAt1e300Hz", "rate-1e300.aiff", 1, "rate-1e300.aiff: its sample rate is 1e+300 Hz, above the 384000 Hz the processor is built for\n", -1 },
    // As libsndfile writes them: the samples of RF64, 24-bit RIFX, and of copies whose headers announce twice them.
    { "Rf64", "stereo.rf64", 0, "", 4800 },
    { "Rifx", "big-endian.wav", 0, "", 4800 },
    { "WavAnnouncingTwiceItsFrames", "cut-short.wav", 0, "cut-short.wav is cut short: 4800 of the 9600 frames its header announces were read\n", 4800 },
    { "Rf64AnnouncingTwiceItsFrames", "cut-short.rf64", 0, "cut-short.rf64 is cut short: 4800 of the 9600 frames its header announces were read\n", 4800 },
    { "AifcAnnouncingTwiceItsFrames", "cut-short.aifc", 0, "cut-short.aifc is cut short: 4800 of the 9600 frames its header announces were read\n", 4800 },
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
    arguments.insert(arguments.end(), tool.passThru.begin(), tool.passThru.end());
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

constexpr std::uint64_t mostHeaderEntries = std::uint64_t { 1 } << 20;

// A file shape (HeaderShapeFiles.h), and what both tools make of it: headerShapeFrames frames read,
// or none (refused, status 1); the one line it gives on standard error ("" for none), from the file's
// name on.
struct InputShape
{
    const char* name;
    const char* file;
    void (*write)(const fs::path& file);
    std::size_t frames;
    const char* stderrLine;
    bool soxReadsIt; // where sox reads it, it reads the samples the tools do
};

void PrintTo(const InputShape& shape, std::ostream* stream)
{
    *stream << shape.name;
}

const InputShape inputShapes[] {
    { "RifxCueAfterData", "cue-after.wav", writeRifxWithCueAfterData, headerShapeFrames, "", true },
    { "RifxCueBeforeFormat", "cue-before.wav", writeRifxWithCueBeforeFormat, headerShapeFrames, "", true },
    { "WavSizesLeftAtZero", "stopped.wav", writeWavWithSizesLeftAtZero, headerShapeFrames,
      "stopped.wav's data chunk size is 0: the 4800 frames to the end of the file were read\n", false },
    { "WavEmptyDataThenList", "empty.wav", writeEmptyWavWithListAfterData, 0, "empty.wav: it holds no audio\n", false },
    { "Rf64OddChunkBeforeData", "odd.rf64", writeRf64WithOddChunkBeforeData, headerShapeFrames, "", true },
    { "RiffOddChunkBeforeData", "odd.wav", writeRiffWithOddChunkBeforeData, headerShapeFrames, "", true },
    { "FlacBehindId3v2", "tagged.flac", writeFlacBehindId3v2, headerShapeFrames, "", true },
    { "FlacBehindId3v2WithFooter", "footer.flac", writeFlacBehindId3v2WithFooter, headerShapeFrames, "", false },
    { "MpegBehindId3v2", "tagged.mp3", writeMpegBehindId3v2, 0, "tagged.mp3: not a WAV, AIFF or FLAC file\n", false },
    { "WavStreamedSizes", "streamed.wav", [](const fs::path& file) { writeStreamedWav(file, 0); }, headerShapeFrames, "", true },
    { "AiffStreamedSoundSize", "streamed.aiff", writeStreamedAiff, headerShapeFrames, "", true },
    { "AifcStreamedOfZeroFrames", "streamed.aifc", writeStreamedAifcOfZeroFrames, headerShapeFrames, "", true },
    { "AiffSoundSizeLeftAtZero", "stopped.aiff", writeAiffWithSoundSizeLeftAtZero, headerShapeFrames,
      "stopped.aiff's SSND chunk size is 0: the 4800 frames to the end of the file were read\n", true },
    { "AifcSoundSizeLeftAtZeroOfZeroFrames", "stopped.aifc", writeAifcWithSoundSizeLeftAtZero, headerShapeFrames,
      "stopped.aifc's SSND chunk size is 0: the 4800 frames to the end of the file were read\n", true },
    { "AiffEmptySoundThenAnnotation", "empty.aiff", writeEmptyAiffWithAnnotationAfterSound, 0, "empty.aiff: it holds no audio\n", false },
    { "AifcOfUnknownCompression", "odd.aifc", writeAifcOfUnknownCompression, 0,
      "odd.aifc: libsndfile cannot read it as an AIFF file: File contains data in an unimplemented format.\n", false },
    { "WavHeaderThenZeros", "died.wav", [](const fs::path& file) { writeWavHeaderThenZeros(file, 1 << 20); }, 0,
      "died.wav: its header is damaged: no chunk begins at byte 36\n", false },
    { "FlacHeaderThenZeros", "died.flac", [](const fs::path& file) { writeFlacHeaderThenZeros(file, 1 << 20); }, 0,
      "died.flac: its header is damaged: no metadata block begins at byte 42\n", false },
    { "WavOfEmptyChunksAtTheBound", "chunks.wav", [](const fs::path& file) { writeWavOfEmptyChunks(file, mostHeaderEntries - 1); },
      headerShapeFrames, "", true },
    { "WavOfEmptyChunksPastTheBound", "chunks.wav", [](const fs::path& file) { writeWavOfEmptyChunks(file, mostHeaderEntries); }, 0,
      "chunks.wav: its header holds more than 1048576 chunks before its audio\n", false },
    { "FlacOfEmptyBlocksAtTheBound", "blocks.flac", [](const fs::path& file) { writeFlacOfEmptyBlocks(file, mostHeaderEntries - 1); },
      headerShapeFrames, "", true },
    { "FlacOfEmptyBlocksPastTheBound", "blocks.flac", [](const fs::path& file) { writeFlacOfEmptyBlocks(file, mostHeaderEntries); }, 0,
      "blocks.flac: its header holds more than 1048576 metadata blocks before its audio\n", false },
    { "WavWithoutFormat", "data-first.wav", writeWavWithoutFormat, 0, "data-first.wav: its header has no 'fmt ' chunk before its audio\n", false },
    { "FlacWithoutStreamInfo", "padding.flac", writeFlacWithoutStreamInfo, 0, "padding.flac: its header has no STREAMINFO block\n", false },
};

void expectTheShapesSamples(const fs::path& file)
{
    const auto written = readBack(file);
    ASSERT_TRUE(written.has_value());
    ASSERT_EQ(written->getNumChannels(), 2);
    ASSERT_EQ(static_cast<std::size_t>(written->getNumSamples()), headerShapeFrames);
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < headerShapeFrames; ++i)
            ASSERT_EQ(written->getSample(c, static_cast<int>(i)), headerShapeSample(i, static_cast<unsigned>(c)) / 32768.0f)
                << c << ", " << i;
}

class ToolInputShape : public testing::TestWithParam<std::tuple<Tool, InputShape>>
{
};

TEST_P(ToolInputShape, ReadsTheAudioItHoldsOrSaysWhy)
{
    const auto& [tool, shape] = GetParam();
    ToolTestFiles files;
    shape.write(files / shape.file);
    std::vector<std::string> arguments = tool.beforeInput;
    arguments.insert(arguments.end(), { shape.file, "out.wav" });
    arguments.insert(arguments.end(), tool.passThru.begin(), tool.passThru.end());

    const ToolResult result = runTool(tool.program, arguments, files.folder());
    SCOPED_TRACE("stderr: " + result.err);
    EXPECT_EQ(result.exitStatus, shape.frames == 0 ? 1 : 0);
    EXPECT_NE(result.err.find(shape.stderrLine), std::string::npos);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), *shape.stderrLine == '\0' ? 0 : 1);
    if (shape.frames == 0)
        EXPECT_FALSE(fs::exists(files / "out.wav"));
    else
        expectTheShapesSamples(files / "out.wav");
    expectNoHiddenEntries(files.folder());
}

INSTANTIATE_TEST_SUITE_P(Table, ToolInputShape, testing::Combine(testing::ValuesIn(tools), testing::ValuesIn(inputShapes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The fixtures hold what an independent reader finds in them: sox reads the samples the tools do.
class SoxInputShape : public testing::TestWithParam<InputShape>
{
};

TEST_P(SoxInputShape, ReadsTheSamplesTheToolsRead)
{
    if (std::string(QVN_SOX).empty())
        GTEST_SKIP() << "sox is not installed";
    ToolTestFiles files;
    GetParam().write(files / GetParam().file);
    const ToolResult sox = runTool(QVN_SOX, { GetParam().file, "-e", "floating-point", "-b", "32", "out.wav" }, files.folder());
    ASSERT_EQ(sox.exitStatus, 0) << sox.err;
    expectTheShapesSamples(files / "out.wav");
}

std::vector<InputShape> shapesSoxReads()
{
    std::vector<InputShape> shapes;
    std::copy_if(std::begin(inputShapes), std::end(inputShapes), std::back_inserter(shapes), [](const InputShape& shape) { return shape.soxReadsIt; });
    return shapes;
}

// A FLAC file cut short or damaged is read up to the same frame whatever blocks the reader asks for.
TEST(FlacCutShort, GivesTheSameFramesAtEveryBlockSize)
{
    ToolTestFiles files;
    const struct
    {
        const char* file;
        int frames;
    } rows[] { { "cut-by-1.flac", 4096 }, { "damaged-end.flac", 4096 }, { "no-count-cut-by-1.flac", 4096 }, { "apev2-oversized.flac", 4800 } };
    for (const auto& row : rows)
        for (const char* block : { "block=1", "block=100", "block=1000", "block=4096", "block=5000" })
        {
            SCOPED_TRACE(std::string(row.file) + ", " + block);
            const ToolResult result = runTool(QVN_RENDER_WAV, { row.file, "out.wav", "bd=Pass Thru", block }, files.folder());
            ASSERT_EQ(result.exitStatus, 0) << result.err;
            const auto output = readBack(files / "out.wav");
            ASSERT_TRUE(output);
            EXPECT_EQ(output->getNumSamples(), row.frames);
        }
}

// sox reads the tagged and cut FLAC files as the tools read them: the same frames, the same samples.
TEST(SoxFlacFiles, HoldTheFramesAndSamplesTheToolsRead)
{
    if (std::string(QVN_SOX).empty())
        GTEST_SKIP() << "sox is not installed";
    ToolTestFiles files;
    for (const char* file : { "id3v1.flac", "apev2.flac", "apev2-footer-only.flac", "apev2-id3v1.flac", "cut-by-1.flac", "cut-by-10.flac" })
    {
        SCOPED_TRACE(file);
        const ToolResult sox = runTool(QVN_SOX, { file, "-e", "floating-point", "-b", "32", "sox.wav" }, files.folder());
        ASSERT_EQ(sox.exitStatus, 0) << sox.err;
        const ToolResult tool = runTool(QVN_RENDER_WAV, { file, "out.wav", "bd=Pass Thru" }, files.folder());
        ASSERT_EQ(tool.exitStatus, 0) << tool.err;
        const auto bySox = readBack(files / "sox.wav");
        const auto byTool = readBack(files / "out.wav");
        ASSERT_TRUE(bySox && byTool);
        ASSERT_EQ(byTool->getNumSamples(), bySox->getNumSamples());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < bySox->getNumSamples(); ++i)
                ASSERT_EQ(byTool->getSample(c, i), bySox->getSample(c, i)) << c << ", " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SoxInputShape, testing::ValuesIn(shapesSoxReads()), [](const auto& info) { return std::string(info.param.name); });
} // namespace
