// qvn_plugin_host as a user meets it, with each built bundle: bad inputs and options give a
// clear message and a non-zero status, never a crash; any channel count is routed as a DAW
// would; the bundle named is the one loaded.
#include "ToolCase.h"

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;

namespace
{
// One built plug-in to test. Two test suites below take it as a parameter: one pairs it with each
// row of the command-line table, the other runs its file checks once per bundle.
struct Bundle
{
    // Becomes part of the generated test names, so it may hold only letters, digits and
    // underscores, and must differ between bundles.
    const char* format;
    // Given to the host as its first argument, in place of "{bundle}" in the table's rows.
    const char* path;
};
// Both paths are macros that must be defined when this is compiled. An entry added here runs the
// whole table and all the per-bundle file tests once more.
const Bundle bundles[] { { "VST3", QVN_VST3_BUNDLE }, { "LV2", QVN_LV2_BUNDLE } };

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the same namespace as Bundle. Without it a failure would show the struct's raw bytes.
void PrintTo(const Bundle& bundle, std::ostream* stream)
{
    *stream << bundle.format;
}

// "{bundle}" stands for the bundle under test.
const ToolCase pluginHostCases[] {
    { "NoArguments", {}, 2, "", "usage: qvn_plugin_host", 0 },
    { "Help", { "--help" }, 0, "usage: qvn_plugin_host", "", 0 },
    { "ShortHelpAfterACommand", { "{bundle}", "process", "-h" }, 0, "usage: qvn_plugin_host", "", 0 },
    { "UnknownCommand", { "{bundle}", "run" }, 2, "", "unknown command \"run\"", 0 },
    { "DescribeWithExtraArgument", { "{bundle}", "describe", "extra" }, 2, "", "describe takes no further arguments", 0 },
    { "WindowWithExtraArgument", { "{bundle}", "window", "extra" }, 2, "", "window takes no further arguments", 0 },
    { "ProcessWithoutFiles", { "{bundle}", "process", "stereo.wav" }, 2, "", "process needs an input file and an output WAV file", 0 },
    { "EmptyInputName", { "{bundle}", "process", "", "out.wav" }, 2, "", "qvn_plugin_host: the input file's name is empty", 0 },
    { "EmptyOutputName", { "{bundle}", "process", "stereo.wav", "" }, 2, "", "qvn_plugin_host: the output file's name is empty", 0 },
    { "HelpNamesTheInputFormats", { "--help" }, 0, "  in         a WAV, AIFF or FLAC file\n", "", 0 },
    { "HelpSaysWhatEndsTheWindow", { "--help" }, 0, "until its window is closed, its standard input ends or a stop signal (Ctrl-C) arrives", "", 0 },
    { "NotABundle", { "stereo.wav", "describe" }, 1, "", "stereo.wav: not a .vst3 or .lv2 bundle", 0 },
    { "MissingBundle", { "missing.lv2", "describe" }, 1, "", "missing.lv2: no such bundle", 0 },
    { "LV2FolderWithoutManifest", { "folder.lv2", "describe" }, 1, "", "folder.lv2: not an LV2 bundle (no manifest.ttl)", 0 },
    { "EmptyVST3Folder", { "folder.vst3", "describe" }, 1, "", "folder.vst3: no plug-in found in the bundle", 0 },
    { "MissingInput", { "{bundle}", "process", "missing.wav", "out.wav" }, 1, "", "missing.wav: no such file", 0 },
    { "InputIsFolder", { "{bundle}", "process", "folder.wav", "out.wav" }, 1, "", "folder.wav: it is a folder", 0 },
    { "EmptyInput", { "{bundle}", "process", "empty.wav", "out.wav" }, 1, "", "empty.wav: the file is empty", 0 },
    { "TextInput", { "{bundle}", "process", "text.wav", "out.wav" }, 1, "", "text.wav: not a WAV, AIFF or FLAC file\n", 0 },
    { "TruncatedHeader", { "{bundle}", "process", "truncated.wav", "out.wav" }, 1, "", "truncated.wav: its header is cut short\n", 0 },
    { "CutInDataChunkHeader", { "{bundle}", "process", "cut-in-header.wav", "out.wav" }, 1, "", "cut-in-header.wav: its header is cut short\n", 0 },
    { "TwentyThousandChannels", { "{bundle}", "process", "many-channels.wav", "out.wav" }, 1, "", "many-channels.wav: it has 20000 channels, more than the 1024 that can be read\n", 0 },
    { "OneChannelPastTheLimit", { "{bundle}", "process", "channels-1025.wav", "out.wav" }, 1, "", "channels-1025.wav: it has 1025 channels, more than the 1024 that can be read\n", 0 },
    { "Rate100MHz", { "{bundle}", "process", "rate-100mhz.wav", "out.wav" }, 1, "", "rate-100mhz.wav: its sample rate is 100000000 Hz, above the 384000 Hz the processor is built for\n", 0 },
    { "RateOneHertzPastTheHighest", { "{bundle}", "process", "rate-384001.wav", "out.wav" }, 1, "", "rate-384001.wav: its sample rate is 384001 Hz, above the 384000 Hz the processor is built for\n", 0 },
    { "Rate100MHzAiff", { "{bundle}", "process", "rate-100mhz.aiff", "out.wav" }, 1, "", "rate-100mhz.aiff: its sample rate is 100000000 Hz, above the 384000 Hz the processor is built for\n", 0 },
    { "RateAtTheHighest", { "{bundle}", "process", "rate-384khz.wav", "out.wav" }, 0, "channels 1-2: peak ", "", 2 },
    { "AiffInput", { "{bundle}", "process", "stereo.aiff", "out.wav" }, 0, "channels 1-2: peak ", "", 2 },
    { "Aiff16Input", { "{bundle}", "process", "stereo16.aiff", "out.wav" }, 0, "channels 1-2: peak ", "", 2 },
    { "Rf64Input", { "{bundle}", "process", "stereo.rf64", "out.wav" }, 0, "channels 1-2: peak ", "", 2 },
    { "BigEndianWavInput", { "{bundle}", "process", "big-endian.wav", "out.wav" }, 0, "channels 1-2: peak ", "", 2 },
    { "FlacUnderAWavName", { "{bundle}", "process", "flac-named.wav", "out.wav" }, 0, "channels 1-2: peak ", "", 2 },
    { "CutShortAifc", { "{bundle}", "process", "cut-short.aifc", "out.wav" }, 0, "channels 1-2: peak ", "cut-short.aifc is cut short: 4800 of the 9600 frames its header announces were read", 2 },
    { "CutShortAiff", { "{bundle}", "process", "cut-short16.aiff", "out.wav" }, 0, "channels 1-2: peak ", "cut-short16.aiff is cut short: 4800 of the 9600 frames its header announces were read", 2 },
    { "CutShortRf64", { "{bundle}", "process", "cut-short.rf64", "out.wav" }, 0, "channels 1-2: peak ", "cut-short.rf64 is cut short: 4800 of the 9600 frames its header announces were read", 2 },
    { "FlacInput", { "{bundle}", "process", "stereo.flac", "out.wav" }, 0, "channels 1-2: peak ", "", 2 },
    { "SunAudioInput", { "{bundle}", "process", "stereo.au", "out.wav" }, 1, "", "stereo.au: not a WAV, AIFF or FLAC file", 0 },
    { "TruncatedAiff", { "{bundle}", "process", "truncated.aiff", "out.wav" }, 1, "", "truncated.aiff: its header is cut short\n", 0 },
    { "FlacCutInItsHeader", { "{bundle}", "process", "cut-in-header.flac", "out.wav" }, 1, "", "cut-in-header.flac: its header is cut short\n", 0 },
    { "NoSamples", { "{bundle}", "process", "no-samples.wav", "out.wav" }, 1, "", "no-samples.wav: it holds no audio", 0 },
    { "ZeroChannels", { "{bundle}", "process", "zero-channels.wav", "out.wav" }, 1, "", "zero-channels.wav: it has 0 channels", 0 },
    { "ZeroSampleRate", { "{bundle}", "process", "zero-rate.wav", "out.wav" }, 1, "", "zero-rate.wav: its sample rate is 0 Hz", 0 },
    { "CutShort", { "{bundle}", "process", "cut-short.wav", "out.wav" }, 0, "channels 1-2: peak ", "cut-short.wav is cut short: 4800 of the 9600 frames its header announces were read", 2 },
    { "InputIsOutput", { "{bundle}", "process", "stereo.wav", "./stereo.wav" }, 2, "", "is the input file", 0 },
    { "OutputFolderMissing", { "{bundle}", "process", "stereo.wav", "missing/out.wav" }, 1, "", "cannot write ", 0 },
    { "BlockZero", { "{bundle}", "process", "stereo.wav", "out.wav", "--block", "0" }, 2, "", "--block needs a whole number from 1 to 65536, not \"0\"", 0 },
    { "BlockNegative", { "{bundle}", "process", "stereo.wav", "out.wav", "--block", "-5" }, 2, "", "not \"-5\"", 0 },
    { "BlockText", { "{bundle}", "process", "stereo.wav", "out.wav", "--block", "abc" }, 2, "", "not \"abc\"", 0 },
    { "BlockWithoutValue", { "{bundle}", "process", "stereo.wav", "out.wav", "--block" }, 2, "", "--block needs a whole number", 0 },
    { "UnknownOption", { "{bundle}", "process", "stereo.wav", "out.wav", "--gain", "2" }, 2, "", "unknown option \"--gain\"", 0 },
    { "SetWithoutValue", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bit Depth" }, 2, "", "--set needs \"Name=Value\", not \"Bit Depth\"", 0 },
    { "SetUnknownValue", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bit Depth=99" }, 2, "", "\"Bit Depth\" has no value \"99\"; values: 8 Bit | 12 Bit | 16 Bit | 20 Bit | 24 Bit | 32 Bit | Pass Thru (any case), or an index from #0 to #6", 0 },
    { "SetValueAsFraction", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bit Depth=2.0" }, 2, "", "has no value \"2.0\"", 0 },
    { "SetBitDepthAsNumber", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bit Depth=16" }, 0, "channels 1-2: peak ", "", 2 },
    { "SetValuesInAnyCase", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bit Depth=PASS THRU", "--set", "Noise Shaping=high", "--set", "Master On/Off=ON" }, 0, "channels 1-2: peak ", "", 2 },
    { "SetIndices", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bit Depth=#6", "--set", "Dither Amount=0" }, 0, "channels 1-2: peak ", "", 2 },
    { "SetBypassOn", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bypass=On" }, 0, "channels 1-2: peak ", "", 2 },
    { "SetBypassOffWithBypassOption", { "{bundle}", "process", "stereo.wav", "out.wav", "--bypass", "--set", "Bypass=Off" }, 2, "", "--set \"Bypass=Off\" turns off the bypass that --bypass turns on", 0 },
    { "SetUnknownParameter", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bits=8 Bit" }, 2, "", "no parameter \"Bits\"; parameters: ", 0 },
    { "SetNamesInAnyCase", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "bit depth=16", "--set", "NOISE SHAPING=high" }, 0, "channels 1-2: peak ", "", 2 },
    { "SetNameInAnyCaseWithUnknownValue", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "bit depth=99" }, 2, "", "\"Bit Depth\" has no value \"99\"", 0 },
    { "SetNameWithExtraSpace", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "bit  depth=16" }, 2, "", "no parameter \"bit  depth\"", 0 },
    { "Stereo", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bit Depth=16 Bit" }, 0, "channels 1-2: peak ", "", 2 },
    { "DoubleInput", { "{bundle}", "process", "double.wav", "out.wav" }, 0, "channels 1-2: peak ", "", 2 },
    { "Mono", { "{bundle}", "process", "mono.wav", "out.wav" }, 0, "channel 1 on both inputs (written as 2 channels): peak ", "", 2 },
    { "SixChannels", { "{bundle}", "process", "six.wav", "out.wav" }, 0, "channels 1-2 (3-6 passed through unchanged): peak ", "", 6 },
    { "NaNInput", { "{bundle}", "process", "nan.wav", "out.wav", "--set", "Bit Depth=8 Bit" }, 0, "non-finite samples (NaN or infinity, left out of the figures): 3 in the input", "", 2 },
    // A bare number is a bit depth's word length, never its index (4 was "24 Bit", 6 "Pass Thru").
    { "SetBitDepthFour", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bit Depth=4" }, 2, "", "qvn_plugin_host: \"Bit Depth\" has no value \"4\"; values: 8 Bit | 12 Bit | 16 Bit | 20 Bit | 24 Bit | 32 Bit | Pass Thru (any case), or an index from #0 to #6\n", 0 },
    { "SetBitDepthSix", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "bit depth=6" }, 2, "", "\"Bit Depth\" has no value \"6\"", 0 },
    { "SetBitDepthIndex", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Bit Depth=#4" }, 0, "channels 1-2: peak ", "", 2 },
    { "SetIndicesMarked", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Noise Shaping=#4", "--set", "Master On/Off=#1" }, 0, "channels 1-2: peak ", "", 2 },
    { "SetIndexMarkedPastEnd", { "{bundle}", "process", "stereo.wav", "out.wav", "--set", "Noise Shaping=#5" }, 2, "", "\"Noise Shaping\" has no value \"#5\"", 0 },
    { "HelpNamesTheIndexForm", { "--help" }, 0, "or the value's index from 0 as #N\n             (\"Bit Depth=#2\"; a bare number is a bit depth's word length, another choice's index);\n", "", 0 },
    { "HelpNamesTheInputLimits", { "--help" }, 0, "up to 384000 Hz and 1024\n             channels; a file cut short is read as far as it goes, with a warning\n", "", 0 },
    { "HelpNamesStandardOutput", { "--help" }, 0, "a pipe, or - or /dev/stdout (standard\n             output), is written directly\n", "", 0 },
};

// The parameter is a pair from testing::Combine: the bundle first, then the row. Code that takes
// the pair apart relies on that order.
class PluginHostCommandLine : public testing::TestWithParam<std::tuple<Bundle, ToolCase>>
{
protected:
    // GoogleTest builds a new fixture object for every test, so each row constructs its own files
    // and does not share this object with another row.
    ToolTestFiles files;
};

// Runs one row against one bundle: puts the bundle's path into the arguments, runs the host, and
// leaves the comparison with the expected status, messages and output to expectToolCase.
TEST_P(PluginHostCommandLine, ExitStatusMessageAndOutput)
{
    // Both names refer into the parameter GoogleTest keeps, which is const and is shared by the
    // whole run.
    const auto& [bundle, row] = GetParam();
    // A copy, as the placeholder is replaced in place and the row itself is const; the same row is
    // needed again for the other bundle.
    ToolCase resolved = row;
    // Only an argument that equals the placeholder as a whole is replaced; one that merely
    // contains it stays as written. A row without arguments, such as NoArguments, passes through
    // untouched.
    for (auto& argument : resolved.arguments)
        if (argument == "{bundle}")
            argument = bundle.path;
    // The rows name their files relative to the test folder ("stereo.wav", "out.wav"), so the host
    // is run with that folder, and files is handed on for the check of what was written.
    expectToolCase(resolved, runTool(QVN_PLUGIN_HOST, resolved.arguments, files.folder()), files);
}

// Combine makes every pairing of bundle and row, so rows that never mention a bundle, such as
// Help, run once for each bundle too.
INSTANTIATE_TEST_SUITE_P(Table, PluginHostCommandLine,
                         testing::Combine(testing::ValuesIn(bundles), testing::ValuesIn(pluginHostCases)),
                         [](const auto& info) {
                             // Gives names such as "VST3_NoArguments" or "LV2_Stereo", which a
                             // test filter can pick out. GoogleTest refuses duplicates, so a row's
                             // name must be unique in the table and made of letters, digits and
                             // underscores.
                             return std::string(std::get<0>(info.param).format) + "_" + std::get<1>(info.param).name;
                         });

// For checks the table cannot express: comparing the samples or bytes of the output file, or
// comparing several runs with each other.
class PluginHostFiles : public testing::TestWithParam<Bundle>
{
protected:
    // Runs the host in the fixture's folder, so a test can pass plain file names and then open the
    // same files through files. Every run that writes out.wav replaces the one before, so a test
    // reads it back before the next run.
    ToolResult host(std::vector<std::string> arguments, std::vector<std::string> environment = {})
    {
        return runTool(QVN_PLUGIN_HOST, arguments, files.folder(), environment);
    }

    // Lives as long as the test, so inputs and outputs stay available across several calls of
    // host.
    ToolTestFiles files;
};

// Channels the stereo plug-in does not have come out as they went in.
TEST_P(PluginHostFiles, ChannelsBeyondThePluginPassThroughUnchanged)
{
    // An assertion that ends the test, as everything below reads the out.wav this run should have
    // written.
    ASSERT_EQ(host({ GetParam().path, "process", "six.wav", "out.wav", "--set", "Bit Depth=8 Bit" }).exitStatus, 0);
    const auto input = readBack(files / "six.wav");
    const auto output = readBack(files / "out.wav");
    // Either file may fail to read back; both results are dereferenced below, so the test stops
    // here if one is empty.
    ASSERT_TRUE(input && output);
    // Indices count from 0, so 2 to 5 are the channels the host's message calls 3-6. The
    // comparison is exact: a pass-through that rounds or rescales even one sample fails.
    for (int c = 2; c < 6; ++c)
        for (int i = 0; i < input->getNumSamples(); ++i)
            ASSERT_EQ(output->getSample(c, i), input->getSample(c, i)) << c << ", " << i;
    // The processed pair is requantised.
    EXPECT_NE(output->getSample(0, 10), input->getSample(0, 10));
}

// The forms qvn_render_wav takes name the same step.
TEST_P(PluginHostFiles, EveryFormOfAValueSelectsTheSameStep)
{
    // The output bytes of the first form. While it is empty, no run has been recorded yet.
    std::string first;
    // All four mean 16 Bit: by full name, by word length, in another letter case, and by index.
    // Indices count from 0 through 8 Bit, 12 Bit, 16 Bit, so #2 is the third step.
    for (const char* form : { "Bit Depth=16 Bit", "Bit Depth=16", "Bit Depth=16 BIT", "Bit Depth=#2" })
    {
        // Dither is off so that runs compare bit for bit.
        const ToolResult result = host({ GetParam().path, "process", "stereo.wav", "out.wav", "--set", form, "--set", "Dither Amount=none" });
        // Stops at the first form that is refused; otherwise the bytes read next could be those an
        // earlier form left in out.wav.
        ASSERT_EQ(result.exitStatus, 0) << form << ": " << result.err;
        // The whole file is taken, header included, so a difference in format would show as well
        // as one in the samples.
        const std::string output = fileBytes(files / "out.wav");
        if (first.empty())
            first = output;
        // For the first form this compares the output with itself and always holds; the three
        // later forms are the real checks.
        EXPECT_EQ(output, first) << form;
    }
    // The counter-check: another depth, with dither off as before, has to change the file. Without
    // it the loop above would also pass if the host ignored the setting altogether.
    ASSERT_EQ(host({ GetParam().path, "process", "stereo.wav", "out.wav", "--set", "Bit Depth=8", "--set", "Dither Amount=none" }).exitStatus, 0);
    EXPECT_NE(fileBytes(files / "out.wav"), first);
}

// Every format is read as the audio it holds: the same as the 32-bit float WAV it was written from,
// exactly, or within the 24-bit step of a FLAC file.
TEST_P(PluginHostFiles, ReadsEveryFormatAsItsSamples)
{
    // Each file is paired with the largest error allowed per sample. A 24-bit sample has 23 bits
    // below full scale, so one step is 1 / 2^23 = 1 / 8388608; the other two must match exactly.
    const struct
    {
        const char* file;
        float tolerance;
    } twins[] { { "double.wav", 0.0f }, { "stereo.aiff", 0.0f }, { "stereo.flac", 1.0f / 8388608.0f } };
    // The common reference for all the twins. It is read directly and not sent through the host,
    // so an error in the host cannot hide on both sides of the comparison.
    const auto input = readBack(files / "stereo.wav");
    ASSERT_TRUE(input);
    for (const auto& twin : twins)
    {
        // Pass Thru keeps the plug-in from requantising, so what remains between input and output
        // is how the host read the file.
        const ToolResult result = host({ GetParam().path, "process", twin.file, "out.wav", "--set", "Bit Depth=Pass Thru" });
        // Ends the test on a failed run, since out.wav could still hold the previous twin's audio
        // and compare as equal.
        ASSERT_EQ(result.exitStatus, 0) << twin.file << ": " << result.err;
        const auto output = readBack(files / "out.wav");
        ASSERT_TRUE(output) << twin.file;
        // ASSERT_NEAR accepts a difference up to and including the tolerance, so 0 demands
        // equality. It stops at the first bad sample, which avoids thousands of messages for one
        // wrong file.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input->getNumSamples(); ++i)
                ASSERT_NEAR(output->getSample(c, i), input->getSample(c, i), twin.tolerance) << twin.file << ": " << c << ", " << i;
    }
}

// A level of -inf dB stands for a difference of exactly zero, which would claim that the output
// equals the input. NaN samples must not lead the host's summary to that figure when the audio was
// in fact changed.
TEST_P(PluginHostFiles, ProcessedOutputIsNotReportedAsIdenticalWhenTheInputHasNaN)
{
    // 8 Bit is coarse enough to change the finite samples, so there is a real difference to
    // report.
    const ToolResult result = host({ GetParam().path, "process", "nan.wav", "out.wav", "--set", "Bit Depth=8 Bit" });
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out.find("difference RMS -inf"), std::string::npos) << result.out;
    // Asks for a finite negative level, such as "-50.1". The pattern wants a digit or point after
    // the minus sign, so "-inf" does not match, and neither does "nan".
    EXPECT_TRUE(std::regex_search(result.out, std::regex("difference RMS -[0-9.]+ dBFS"))) << result.out;
}

// The host drives the plug-in's bypass parameter from its own bypass before every block, so a
// setting of that parameter is the host's bypass: the same output as --bypass.
TEST_P(PluginHostFiles, SettingTheBypassParameterBypassesAsTheOptionDoes)
{
    // Runs the host with the common settings plus the extra ones and returns the bytes of out.wav.
    // They are returned as a copy because the next call overwrites the file.
    const auto output = [&](std::vector<std::string> extra) {
        // A coarse depth makes processed and bypassed audio differ clearly, and with dither off
        // the same settings give the same bytes on each run.
        std::vector<std::string> arguments { GetParam().path, "process", "stereo.wav", "out.wav", "--set", "Bit Depth=8", "--set", "Dither Amount=none" };
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ToolResult result = host(arguments);
        // EXPECT and not ASSERT, as an ASSERT returns without a value and so does not compile in a
        // lambda that returns a string.
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return fileBytes(files / "out.wav");
    };
    // The two reference outputs; each later run must equal one of them byte for byte.
    const std::string processed = output({});
    const std::string bypassed = output({ "--bypass" });
    // If bypass changed nothing, the three comparisons below would all hold whatever the parameter
    // did, so this has to be shown first.
    EXPECT_NE(bypassed, processed);
    EXPECT_EQ(output({ "--set", "Bypass=On" }), bypassed);
    // Option and setting agree here, so they may be given together. The contradicting pair,
    // --bypass with "Bypass=Off", is refused with status 2 by a row of the table above.
    EXPECT_EQ(output({ "--bypass", "--set", "Bypass=on" }), bypassed);
    // Setting Off explicitly is the same as not mentioning bypass at all.
    EXPECT_EQ(output({ "--set", "Bypass=Off" }), processed);
}

// The bundle's format alone is the suffix here, so the tests end in "/VST3" and "/LV2".
INSTANTIATE_TEST_SUITE_P(Bundles, PluginHostFiles, testing::ValuesIn(bundles),
                         [](const auto& info) { return std::string(info.param.format); });

// JUCE's VST3 wrapper gives each MIDI controller a continuous parameter of about 2^31 steps: its
// value is read from the number typed, never looked up among its steps (which took minutes and
// gigabytes).
struct ControllerSetting
{
    // The text after the equals sign, exactly as a user would type it.
    const char* value;
    // 0 when the number is accepted, 2 when the value is refused as a usage error.
    int exitStatus;
    // Must occur somewhere in standard error. An empty fragment is found in any text, so rows that
    // succeed check their status only.
    const char* stderrFragment;
};

// Names the VST3 bundle directly and is not run for LV2, as these controller parameters come from
// the VST3 wrapper.
TEST(PluginHostVst3Controllers, TakeTheNumberTheParameterShows)
{
    // "0.25" and "0.2500" show that trailing zeros do not matter. "1 dB" shows that the whole text
    // has to be a number: a leading 1 is not enough.
    const ControllerSetting settings[] {
        { "1", 0, "" },
        { "0.25", 0, "" },
        { "0.2500", 0, "" },
        { "loud", 2, "\"MIDI CC 7|1\" has no value \"loud\"; values: from \"0.0000\" to \"1.0000\"" },
        { "1 dB", 2, "has no value \"1 dB\"" },
    };
    // Shared by all rows: each reads the same stereo.wav, and the content of out.wav is not looked
    // at.
    ToolTestFiles files;
    for (const auto& setting : settings)
    {
        // The first piece is made a std::string because two C strings cannot be joined with +.
        const ToolResult result = runTool(QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "process", "stereo.wav", "out.wav", "--set", std::string("MIDI CC 7|1=") + setting.value }, files.folder());
        // Not an assertion that ends the test, so one wrong row does not hide the results of those
        // after it.
        EXPECT_EQ(result.exitStatus, setting.exitStatus) << setting.value << ": " << result.err;
        EXPECT_NE(result.err.find(setting.stderrFragment), std::string::npos) << result.err;
    }
}

// An installed copy with the same URI (here a broken one, without its binary) must not stand
// in for the bundle named on the command line.
TEST(PluginHostLv2Bundle, LoadsTheNamedBundleWhenACopyIsInstalled)
{
    ToolTestFiles files;
    const fs::path built(QVN_LV2_BUNDLE);
    // ~/.lv2 is where LV2 hosts look for a user's own bundles. The copy keeps the folder name of
    // the built bundle, as a real installation would.
    const fs::path installed = files / "home" / ".lv2" / built.filename();
    // Creates home and .lv2 along the way; the copy below needs the folder to exist.
    fs::create_directories(installed);
    // Only the Turtle descriptions are copied, so the copy announces the same plug-in but has no
    // binary to load. A host that picked it could not describe the plug-in's channels.
    for (const auto& entry : fs::directory_iterator(built))
        if (entry.path().extension() == ".ttl")
            fs::copy_file(entry.path(), installed / entry.path().filename());

    // HOME is moved into the test folder so that the host finds the broken copy there, and the
    // real home folder of whoever runs the test is neither changed nor searched.
    const ToolResult result = runTool(QVN_PLUGIN_HOST, { built.string(), "describe" }, files.folder(),
                                      { "HOME=" + (files / "home").string() });
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The channel counts and name show that the plug-in was described from the bundle named on the
    // command line.
    EXPECT_NE(result.out.find("LV2 \"Qvn Tessaline 3\": 2 in, 2 out"), std::string::npos) << result.out;
    // Nothing at all may be printed, not even a warning about the copy that was passed over.
    EXPECT_EQ(result.err, "");
}
} // namespace
