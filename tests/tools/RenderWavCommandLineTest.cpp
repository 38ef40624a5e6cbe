// qvn_render_wav as a user meets it: bad inputs and option values give a clear message and a
// non-zero status, never a crash or a silently wrong file; the labels the plug-in shows work.
#include "ToolCase.h"

#include <gtest/gtest.h>

namespace
{
// "allowed: ..." lists every value of the parameter.
const ToolCase renderWavCases[] {
    { "NoArguments", {}, 2, "", "usage: qvn_render_wav", 0 },
    { "Help", { "--help" }, 0, "usage: qvn_render_wav", "", 0 },
    { "ShortHelpAfterFiles", { "stereo.wav", "out.wav", "-h" }, 0, "usage: qvn_render_wav", "", 0 },
    { "NoOutput", { "stereo.wav" }, 2, "", "usage: qvn_render_wav", 0 },
    { "MissingInput", { "missing.wav", "out.wav" }, 1, "", "cannot read missing.wav: no such file", 0 },
    { "InputIsFolder", { "folder.wav", "out.wav" }, 1, "", "cannot read folder.wav: it is a folder", 0 },
    { "EmptyInput", { "empty.wav", "out.wav" }, 1, "", "cannot read empty.wav: the file is empty", 0 },
    { "TextInput", { "text.wav", "out.wav" }, 1, "", "cannot read text.wav: not a WAV, AIFF or FLAC file\n", 0 },
    { "TruncatedHeader", { "truncated.wav", "out.wav" }, 1, "", "cannot read truncated.wav: its header is cut short\n", 0 },
    { "CutInDataChunkHeader", { "cut-in-header.wav", "out.wav" }, 1, "", "cannot read cut-in-header.wav: its header is cut short\n", 0 },
    { "TwentyThousandChannels", { "many-channels.wav", "out.wav" }, 1, "", "cannot read many-channels.wav: it has 20000 channels, more than the 1024 that can be read\n", 0 },
    { "OneChannelPastTheLimit", { "channels-1025.wav", "out.wav" }, 1, "", "cannot read channels-1025.wav: it has 1025 channels, more than the 1024 that can be read\n", 0 },
    { "Rate100MHz", { "rate-100mhz.wav", "out.wav" }, 1, "", "cannot read rate-100mhz.wav: its sample rate is 100000000 Hz, above the 384000 Hz the processor is built for\n", 0 },
    { "RateOneHertzPastTheHighest", { "rate-384001.wav", "out.wav" }, 1, "", "cannot read rate-384001.wav: its sample rate is 384001 Hz, above the 384000 Hz the processor is built for\n", 0 },
    { "Rate100MHzAiff", { "rate-100mhz.aiff", "out.wav" }, 1, "", "cannot read rate-100mhz.aiff: its sample rate is 100000000 Hz, above the 384000 Hz the processor is built for\n", 0 },
    { "RateAtTheHighest", { "rate-384khz.wav", "out.wav" }, 0, "out.wav: 2 channels, 0.01 s at 384000 Hz", "", 2 },
    { "NoSamples", { "no-samples.wav", "out.wav" }, 1, "", "cannot read no-samples.wav: it holds no audio", 0 },
    { "ZeroChannels", { "zero-channels.wav", "out.wav" }, 1, "", "cannot read zero-channels.wav: it has 0 channels", 0 },
    { "ZeroSampleRate", { "zero-rate.wav", "out.wav" }, 1, "", "cannot read zero-rate.wav: its sample rate is 0 Hz", 0 },
    { "CutShort", { "cut-short.wav", "out.wav" }, 0, "out.wav: 2 channels, 0.10 s", "qvn_render_wav: warning: cut-short.wav is cut short: 4800 of the 9600 frames its header announces were read", 2 },
    { "OutputFolderMissing", { "stereo.wav", "missing/out.wav" }, 1, "", "cannot write missing/out.wav: ", 0 },
    { "EmptyInputName", { "", "out.wav" }, 2, "", "qvn_render_wav: the input file's name is empty", 0 },
    { "EmptyOutputName", { "stereo.wav", "" }, 2, "", "qvn_render_wav: the output file's name is empty", 0 },
    { "AiffInput", { "stereo.aiff", "out.wav" }, 0, "out.wav: 2 channels, 0.10 s at 48000 Hz", "", 2 },
    { "Aiff16Input", { "stereo16.aiff", "out.wav" }, 0, "out.wav: 2 channels, 0.10 s at 48000 Hz", "", 2 },
    { "Rf64Input", { "stereo.rf64", "out.wav" }, 0, "out.wav: 2 channels, 0.10 s at 48000 Hz", "", 2 },
    { "BigEndianWavInput", { "big-endian.wav", "out.wav" }, 0, "out.wav: 2 channels, 0.10 s at 48000 Hz", "", 2 },
    { "FlacUnderAWavName", { "flac-named.wav", "out.wav" }, 0, "out.wav: 2 channels, 0.10 s at 48000 Hz", "", 2 },
    { "CutShortAifc", { "cut-short.aifc", "out.wav" }, 0, "out.wav: 2 channels, 0.10 s", "qvn_render_wav: warning: cut-short.aifc is cut short: 4800 of the 9600 frames its header announces were read", 2 },
    { "CutShortAiff", { "cut-short16.aiff", "out.wav" }, 0, "out.wav: 2 channels, 0.10 s", "qvn_render_wav: warning: cut-short16.aiff is cut short: 4800 of the 9600 frames its header announces were read", 2 },
    { "CutShortRf64", { "cut-short.rf64", "out.wav" }, 0, "out.wav: 2 channels, 0.10 s", "qvn_render_wav: warning: cut-short.rf64 is cut short: 4800 of the 9600 frames its header announces were read", 2 },
    { "FlacInput", { "stereo.flac", "out.wav" }, 0, "out.wav: 2 channels, 0.10 s at 48000 Hz", "", 2 },
    { "SunAudioInput", { "stereo.au", "out.wav" }, 1, "", "cannot read stereo.au: not a WAV, AIFF or FLAC file", 0 },
    { "TruncatedAiff", { "truncated.aiff", "out.wav" }, 1, "", "cannot read truncated.aiff: its header is cut short\n", 0 },
    { "FlacCutInItsHeader", { "cut-in-header.flac", "out.wav" }, 1, "", "cannot read cut-in-header.flac: its header is cut short\n", 0 },
    { "HelpNamesTheInputFormats", { "--help" }, 0, "  in        a WAV, AIFF or FLAC file\n", "", 0 },
    { "HelpShowsTheDefaults", { "--help" }, 0, "usage: qvn_render_wav <in> <out.wav> [block=512] [channels=N] [simd=NAME] [power=On] [bd=\"Pass Thru\"] [da=Optimal] [ab=On] [ns=Optimal]\n", "", 0 },
    { "Mono", { "mono.wav", "out.wav" }, 0, "out.wav: 1 channel, 0.10 s at 48000 Hz in blocks of 512, peak ", "", 1 },
    { "SixChannels", { "six.wav", "out.wav", "block=64" }, 0, "out.wav: 6 channels, 0.10 s at 48000 Hz in blocks of 64, peak ", "", 6 },
    { "MonoToStereo", { "mono.wav", "out.wav", "channels=2" }, 0, "out.wav: 2 channels, ", "", 2 },
    { "DoubleInput", { "double.wav", "out.wav" }, 0, "out.wav: 2 channels, ", "", 2 },
    { "NaNInput", { "nan.wav", "out.wav" }, 0, "", "warning: nan.wav holds 3 non-finite samples", 2 },
    { "BitDepthAsNumber", { "stereo.wav", "out.wav", "bd=16" }, 0, "", "", 2 },
    { "LabelsInAnyCase", { "stereo.wav", "out.wav", "bd=PASS THRU", "ns=high", "da=Low", "power=on", "ab=OFF" }, 0, "", "", 2 },
    { "Indices", { "stereo.wav", "out.wav", "bd=#6", "da=0", "ns=4", "power=1", "ab=0" }, 0, "", "", 2 },
    { "BitDepth99", { "stereo.wav", "out.wav", "bd=99" }, 2, "", "\"bd=99\" is not a value of Bit Depth; allowed: 8 Bit | 12 Bit | 16 Bit | 20 Bit | 24 Bit | 32 Bit | Pass Thru", 0 },
    { "BitDepthNegative", { "stereo.wav", "out.wav", "bd=-3" }, 2, "", "\"bd=-3\" is not a value of Bit Depth", 0 },
    { "BitDepthNaN", { "stereo.wav", "out.wav", "bd=nan" }, 2, "", "\"bd=nan\" is not a value of Bit Depth", 0 },
    { "BitDepthFraction", { "stereo.wav", "out.wav", "bd=2.6" }, 2, "", "\"bd=2.6\" is not a value of Bit Depth", 0 },
    { "BitDepthIndexPastEnd", { "stereo.wav", "out.wav", "bd=#7" }, 2, "", "an index from #0 to #6", 0 },
    { "BitDepthEmpty", { "stereo.wav", "out.wav", "bd=" }, 2, "", "\"bd=\" is not a value of Bit Depth", 0 },
    { "NoiseShapingUnknown", { "stereo.wav", "out.wav", "ns=extreme" }, 2, "", "allowed: Optimal | None | Low | Medium | High", 0 },
    { "DitherAmountAsDecimal", { "stereo.wav", "out.wav", "da=2.0" }, 2, "", "allowed: None | Low | Optimal | High", 0 },
    { "PowerWord", { "stereo.wav", "out.wav", "power=yes" }, 2, "", "\"power=yes\" is not a value of Master On/Off", 0 },
    { "AutoBlankingIndexPastEnd", { "stereo.wav", "out.wav", "ab=2" }, 2, "", "allowed: Off | On", 0 },
    { "BlockZero", { "stereo.wav", "out.wav", "block=0" }, 2, "", "block must be a whole number from 1 to 65536", 0 },
    { "BlockNegative", { "stereo.wav", "out.wav", "block=-5" }, 2, "", "block must be a whole number", 0 },
    { "BlockText", { "stereo.wav", "out.wav", "block=abc" }, 2, "", "block must be a whole number", 0 },
    { "BlockTooLarge", { "stereo.wav", "out.wav", "block=65537" }, 2, "", "block must be a whole number", 0 },
    { "ChannelsZero", { "stereo.wav", "out.wav", "channels=0" }, 2, "", "channels must be a whole number", 0 },
    { "ChannelsPastAFloatFrame", { "stereo.wav", "out.wav", "channels=16384" }, 2, "", "channels must be a whole number from 1 to 16383", 0 },
    { "HelpNamesTheChannelLimit", { "--help" }, 0, "channels  output channels, 1 to 16383,", "", 0 },
    { "NarrowestBackend", { "stereo.wav", "out.wav", "simd=sse41" }, 0, "", "", 2 },
    { "UnknownBackend", { "stereo.wav", "out.wav", "simd=neon" }, 2, "", "\"simd=neon\" is not a vector backend; allowed: sse41 | avx | avx_fma | avx2_fma | avx512f", 0 },
    { "UnknownOption", { "stereo.wav", "out.wav", "gain=2" }, 2, "", "unknown option \"gain\"", 0 },
    { "OptionWithoutValue", { "stereo.wav", "out.wav", "bd" }, 2, "", "\"bd\" is not key=value", 0 },
    // A bare number is a bit depth's word length, never its index (4 was "24 Bit", 6 "Pass Thru").
    { "BitDepthFour", { "stereo.wav", "out.wav", "bd=4" }, 2, "", "qvn_render_wav: \"bd=4\" is not a value of Bit Depth; allowed: 8 Bit | 12 Bit | 16 Bit | 20 Bit | 24 Bit | 32 Bit | Pass Thru (any case), or an index from #0 to #6\n", 0 },
    { "BitDepthSix", { "stereo.wav", "out.wav", "bd=6" }, 2, "", "\"bd=6\" is not a value of Bit Depth", 0 },
    { "BitDepthIndex", { "stereo.wav", "out.wav", "bd=#4" }, 0, "", "", 2 },
    { "IndicesMarked", { "stereo.wav", "out.wav", "da=#0", "ns=#4", "power=#1", "ab=#0" }, 0, "", "", 2 },
    { "IndexMarkAlone", { "stereo.wav", "out.wav", "bd=#" }, 2, "", "\"bd=#\" is not a value of Bit Depth", 0 },
    { "IndexMarkedPastEnd", { "stereo.wav", "out.wav", "ns=#5" }, 2, "", "\"ns=#5\" is not a value of Noise Shaping; allowed: Optimal | None | Low | Medium | High (any case), or an index from #0 to #4", 0 },
    { "HelpNamesTheIndexForm", { "--help" }, 0, "or the value's index from 0 as #N (bd=#2 is\n  \"16 Bit\"; a bare number is a bit depth's word length, another choice's index):\n", "", 0 },
    { "HelpNamesTheInputLimits", { "--help" }, 0, "up to 384000 Hz and 1024\n            channels; a file cut short is read as far as it goes, with a warning\n", "", 0 },
    { "HelpNamesStandardOutput", { "--help" }, 0, "a pipe, or - or /dev/stdout (standard\n            output), is written directly\n", "", 0 },
};

// Runs the table one row per test: googletest calls the TEST_P body once for each ToolCase, so
// covering another command line takes only another row in renderWavCases.
class RenderWavCommandLine : public testing::TestWithParam<ToolCase>
{
protected:
    // A new fixture object is built for each row, so each run gets a ToolTestFiles of its own
    // rather than one shared across the table.
    ToolTestFiles files;
};

// For the row BlockZero this runs the tool with stereo.wav, out.wav and block=0, then wants status
// 2, the text "block must be a whole number from 1 to 65536" on stderr and, as its channel count
// is 0, no out.wav in the folder.
TEST_P(RenderWavCommandLine, ExitStatusMessageAndOutput)
{
    const ToolCase& row = GetParam();
    // The tool runs inside the folder of the files, so the rows can use bare names and the
    // messages they expect, such as "cannot read missing.wav", hold no path that differs between
    // machines.
    expectToolCase(row, runTool(QVN_RENDER_WAV, row.arguments, files.folder()), files);
}

// The lambda names each test after its row instead of its position, so a failure reads
// Table/RenderWavCommandLine.ExitStatusMessageAndOutput/BlockZero and can be filtered by that
// name. googletest accepts only letters, digits and underscores here and wants each name once,
// which binds the first column of the table.
INSTANTIATE_TEST_SUITE_P(Table, RenderWavCommandLine, testing::ValuesIn(renderWavCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds the checks that don't fit a table row, because they compare the bytes or samples of
// several files or run the tool more than once.
class RenderWavFiles : public testing::Test
{
protected:
    // Hands the result back unchecked, so each test has to look at exitStatus itself before it
    // trusts the out.wav in the folder: an earlier run in the same test may have written that one.
    ToolResult render(std::vector<std::string> arguments)
    {
        return runTool(QVN_RENDER_WAV, arguments, files.folder());
    }

    ToolTestFiles files;
};

// Writing the output while reading the input used to destroy the input.
TEST_F(RenderWavFiles, RefusesAnOutputThatIsTheInputByAnyPath)
{
    // Taken before the first run, so that the comparison at the end covers the damage any of the
    // four runs could do.
    const std::string before = fileBytes(files / "stereo.wav");
    // A hard link is a second name for the same file, with nothing in its path that leads back to
    // stereo.wav. Comparing paths, even resolved ones, can't catch it; the tool has to compare the
    // identity of the files.
    std::filesystem::create_hard_link(files / "stereo.wav", files / "link.wav");
    // The spellings get harder in turn: the same text, a leading "./", a detour through a folder
    // (folder.wav is a directory despite its name) and the hard link.
    for (const char* output : { "stereo.wav", "./stereo.wav", "folder.wav/../stereo.wav", "link.wav" })
    {
        const ToolResult result = render({ "stereo.wav", output });
        // Status 2 is what the table expects for wrong usage too, whereas a file that can't be
        // read or written gives 1. The checks don't stop the loop, so one run shows each spelling
        // that gets through.
        EXPECT_EQ(result.exitStatus, 2) << output;
        EXPECT_NE(result.err.find("is the input file"), std::string::npos) << result.err;
    }
    // The message alone would not prove the refusal came in time: the tool could open and empty
    // the output first and complain afterwards.
    EXPECT_EQ(fileBytes(files / "stereo.wav"), before);
}

// Compares whole output files instead of messages, since a label taken for the wrong value would
// still exit with 0.
TEST_F(RenderWavFiles, EveryFormOfALabelSelectsTheSameValue)
{
    std::string first;
    // The forms are the bare word length, the full label, the label in another case and the index:
    // counting from 0 in 8, 12, 16 Bit, #2 is 16 Bit.
    for (const char* form : { "bd=16", "bd=16 Bit", "bd=16 BIT", "bd=#2" })
    {
        // Dither is off so that runs compare bit for bit.
        ASSERT_EQ(render({ "stereo.wav", "out.wav", form, "da=None" }).exitStatus, 0) << form;
        // Each run writes the same out.wav, so its bytes have to be fetched before the next run
        // replaces them.
        const std::string output = fileBytes(files / "out.wav");
        // The first form only sets the reference and is then compared with itself; the other three
        // are the real comparisons.
        if (first.empty())
            first = output;
        EXPECT_EQ(output, first) << form;
    }
    // The counter-check: if the tool ignored bd altogether, the four files above would be equal as
    // well. A different bit depth must therefore give different bytes.
    ASSERT_EQ(render({ "stereo.wav", "out.wav", "bd=Pass Thru", "da=None" }).exitStatus, 0);
    EXPECT_NE(fileBytes(files / "out.wav"), first);
}

// In every format the input is read as the audio it holds: Pass Thru gives back the 32-bit float
// WAV it was written from, exactly, or within the 24-bit step of a FLAC file.
TEST_F(RenderWavFiles, PassThruLeavesTheSamplesAlone)
{
    // A tolerance of 0 makes ASSERT_NEAR demand equal values. 8388608 is 2 to the power 23, so the
    // FLAC file may differ by one step of a 24-bit sample, about 0.00000012, because it can't hold
    // each 32-bit float exactly.
    const struct
    {
        const char* file;
        float tolerance;
    } twins[] { { "stereo.wav", 0.0f }, { "stereo.aiff", 0.0f }, { "stereo.flac", 1.0f / 8388608.0f } };
    // The samples of stereo.wav are the reference for all three files, so the AIFF and FLAC files
    // must hold the same audio as the WAV file.
    const auto input = readBack(files / "stereo.wav");
    ASSERT_TRUE(input);
    for (const auto& twin : twins)
    {
        // Only bd is given, so dither and noise shaping stay at their defaults, which the help
        // text shows as Optimal. The exact match thus also requires that neither alters the
        // samples under Pass Thru.
        ASSERT_EQ(render({ twin.file, "out.wav", "bd=pass thru" }).exitStatus, 0) << twin.file;
        const auto output = readBack(files / "out.wav");
        ASSERT_TRUE(output) << twin.file;
        // The assertion ends the test at the first wrong sample and names its channel and index,
        // instead of printing up to 9600 failures for one file.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input->getNumSamples(); ++i)
                ASSERT_NEAR(output->getSample(c, i), input->getSample(c, i), twin.tolerance) << twin.file << ": " << c << ", " << i;
    }
}

// A FLAC file without a count, as sox and ffmpeg write one to a pipe, goes on down a pipe before its
// frames are known: its header holds the streamed sizes, its samples are those a file gets, and sox
// reads every one of them.
TEST_F(RenderWavFiles, AFlacWithoutACountGoesDownAPipeWithTheStreamedSizes)
{
    // The run into a regular file comes first and gives the samples that the piped run is measured
    // against.
    ASSERT_EQ(render({ "no-count.flac", "out.wav" }).exitStatus, 0);
    const std::string file = fileBytes(files / "out.wav");
    // bash puts the first argument after the command string into $0, so the tool's path needs no
    // quoting inside the script. The cat makes standard output a real pipe, where a plain
    // redirection would give the tool a regular file. Without pipefail the status would be that of
    // cat, and a failing tool would go unnoticed.
    const ToolResult piped = runTool("/bin/bash", { "-c", "set -o pipefail; \"$0\" no-count.flac - | cat > piped.wav", QVN_RENDER_WAV }, files.folder());
    ASSERT_EQ(piped.exitStatus, 0) << piped.err;
    const std::string bytes = fileBytes(files / "piped.wav");
    // The sum of 12 bytes for RIFF, size and WAVE, 26 for the fmt chunk (8 + 18), 12 for the fact
    // chunk (8 + 4) and 8 for the data chunk's own header.
    constexpr std::size_t headerBytes = 58;
    // 4800 frames of 2 channels at 4 bytes are 38400 bytes, 38458 with the header. This has to
    // stop the test on a mismatch, since the substr calls below throw when the offset lies past
    // the end.
    ASSERT_EQ(bytes.size(), headerBytes + 4800 * 2 * 4);
    // The offsets follow from the layout: the fact chunk starts at 38 and its count 8 bytes later,
    // the data chunk starts at 50 and its size 4 bytes later.
    for (const std::size_t field : { 4, 46, 54 }) // the RIFF size, the fact chunk's frames, the data size
        EXPECT_EQ(bytes.substr(field, 4), "\xff\xff\xff\xff") << field;
    // The headers are left out because the file from the first run may state real sizes; from byte
    // 58 on both must agree.
    EXPECT_EQ(bytes.substr(headerBytes), file.substr(headerBytes));

    // Skipping here, after the checks on the header and samples, keeps those in force on a machine
    // that lacks sox.
    if (std::string(QVN_SOX).empty())
        GTEST_SKIP() << "sox is not installed";
    // The cat gives sox a pipe, so it can't seek to learn the length. The type must be stated
    // because standard input has no file extension, and raw output has no header, so samples.raw
    // can be compared directly with the data bytes.
    const ToolResult sox = runTool("/bin/bash", { "-c", "set -o pipefail; cat piped.wav | \"$0\" -t wav - -t raw samples.raw", QVN_SOX }, files.folder());
    EXPECT_EQ(sox.exitStatus, 0) << sox.err;
    EXPECT_EQ(fileBytes(files / "samples.raw"), bytes.substr(headerBytes));
}

// Dither and noise shaping are both off, which leaves plain rounding to 16 bits as the only step
// that shapes the samples.
TEST_F(RenderWavFiles, SixteenBitOutputLiesOnTheSixteenBitGrid)
{
    ASSERT_EQ(render({ "stereo.wav", "out.wav", "bd=16", "da=none", "ns=none" }).exitStatus, 0);
    const auto output = readBack(files / "out.wav");
    ASSERT_TRUE(output);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output->getNumSamples(); ++i)
        {
            // A 16-bit sample is a whole number divided by 32768. Multiplying by that power of two
            // is exact in float, so no tolerance is needed: 0.25 gives 8192 and passes, 0.00001
            // gives about 0.33 and fails.
            const float steps = output->getSample(c, i) * 32768.0f;
            ASSERT_EQ(steps, std::round(steps)) << c << ", " << i;
        }
}
} // namespace
