/*
 * Checks how the diagnostics are gathered and turned into text. Sources go into collectInfo, which
 * gives a map from keys to finished texts; buildInfoText makes styled runs from that map and the
 * two load figures, and joinedText puts the runs together into one string. Two flags choose the
 * form: collectInfo's second argument the brief or the full set of keys, buildInfoText's last one
 * the popup's display or the Markdown report. Tests that call collectInfo use the fixture, because
 * each collection writes a preference. The last test covers the functions that read machine facts
 * out of Linux system texts.
 */
#include "ui/editor/diagnostics/TKQDiagnostic.h"

#include "plugin/TKQBusLayouts.h"
#include "plugin/TKQPreferenceStore.h"

#include "base/SandboxedHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sys/time.h>

namespace
{
using Prefs = TKQUserPrefs::Prefs;
using Info = TKQDiagnostic::Info;

// Each test writes the "Diagnostic" preference into a configuration folder of its own.
class Diagnostic : public ::testing::Test
{
protected:
    // Sources with a host configuration and nothing else. Input and output share one layout, which
    // is why the channels read "Stereo -> Stereo".
    static TKQDiagnosticSources stereoAt(double sampleRate, int32_t blockSize, int32_t latency)
    {
        juce::TKQAudioParamsForUI configuration;
        configuration.hostSampleRate = sampleRate;
        configuration.hostBlockSize = blockSize;
        configuration.latencySamples = latency;
        configuration.inputLayout = juce::layoutForChannelSet(juce::AudioChannelSet::stereo());
        configuration.outputLayout = configuration.inputLayout;
        TKQDiagnosticSources sources;
        sources.configuration = configuration;
        return sources;
    }

    // The first `factory` records keep their default kind and the rest become user presets:
    // presets(3, 2) marks the records at index 3 and 4.
    static std::vector<TKPresetRecord> presets(int factory, int user)
    {
        std::vector<TKPresetRecord> list(static_cast<size_t>(factory + user));
        for (size_t i = static_cast<size_t>(factory); i < list.size(); ++i)
            list[i].fileKind = TKPresetFileKind::user;
        return list;
    }

    // Comparing whole key sets catches an entry too many as well as a missing one.
    static std::set<std::string> keysOf(const Info& info)
    {
        std::set<std::string> keys;
        for (const auto& entry : info)
            keys.insert(entry.first);
        return keys;
    }

    SandboxedHome home { "qvn-diagnostic" };
};

// The mean is a load in percent, and a negative one means that nothing has been measured yet.
std::shared_ptr<juce::TKQCPUUsage> usageWithMean(float mean)
{
    auto usage = std::make_shared<juce::TKQCPUUsage>();
    usage->mean = mean;
    return usage;
}

// The keys found in both forms, with or without a host configuration.
const std::set<std::string> briefKeys { "architecture", "version", "format", "scale", "numFactoryPresets",
                                        "numUserPresets", "prefsTest" };
// Added only when the sources carry a configuration; without one these keys are absent, not empty.
const std::set<std::string> configurationKeys { "sampleRate", "bufferSize", "channels", "latency" };
// What the full form adds to the brief one.
const std::set<std::string> fullOnlyKeys { "daw", "setting", "model", "os", "processor", "cores", "preferences" };

std::set<std::string> unionOf(std::initializer_list<std::set<std::string>> sets)
{
    std::set<std::string> all;
    for (const auto& set : sets)
        all.insert(set.begin(), set.end());
    return all;
}

// Goes from a JUCE channel set to its layout code and from there to the short name, so both
// directions have to agree on the codes.
TEST(DiagnosticLayout, LayoutCodesAreNamedShortly)
{
    const std::vector<std::pair<juce::AudioChannelSet, juce::String>> cases {
        { juce::AudioChannelSet::mono(), "Mono" },
        { juce::AudioChannelSet::stereo(), "Stereo" },
        { juce::AudioChannelSet::createLCRS(), "LCRS" },
        { juce::AudioChannelSet::quadraphonic(), "Quad" },
        { juce::AudioChannelSet::create5point1(), "5.1" },
        { juce::AudioChannelSet::create7point1SDDS(), "7.1 SDDS" },
    };
    for (const auto& [set, name] : cases)
    {
        const auto code = juce::layoutForChannelSet(set);
        // A negative code would leave nothing to describe, so the test stops there.
        ASSERT_GE(code, 0) << set.getDescription();
        EXPECT_EQ(TKQDiagnostic::describeLayout(code), name) << set.getDescription();
    }
}

// The numbers are those of JUCE's wrapper types. One past the last (9) and -1 give an empty name.
TEST(DiagnosticFormat, WrapperTypesAreNamedAsJuceNamesThem)
{
    const std::vector<std::pair<int, juce::String>> cases {
        { 0, "Undefined" },
        { 1, "VST" },
        { 2, "VST3" },
        { 3, "AU" },
        { 4, "AUv3" },
        { 5, "AAX" },
        { 6, "Standalone" },
        { 7, "Unity" },
        { 8, "LV2" },
        { 9, "" },
        { -1, "" },
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(TKQDiagnostic::wrapperTypeName(type), name) << type;
}

// Only the wrapper type is set. The scale then reads "1.00", and without a preset list both counts
// are "0".
TEST_F(Diagnostic, BriefFormWithoutConfigurationHoldsOnlyTheInstanceFacts)
{
    TKQDiagnosticSources sources;
    sources.wrapperType = 6;
    const auto info = TKQDiagnostic::collectInfo(sources, true);

    EXPECT_EQ(keysOf(info), briefKeys);
    EXPECT_EQ(info.at("architecture"), "x86_64");
    EXPECT_EQ(info.at("version"), "3.15.0");
    EXPECT_EQ(info.at("format"), "Standalone");
    EXPECT_EQ(info.at("scale"), "1.00");
    EXPECT_EQ(info.at("numFactoryPresets"), "0");
    EXPECT_EQ(info.at("numUserPresets"), "0");
    EXPECT_EQ(info.at("prefsTest"), "Passed");
}

TEST_F(Diagnostic, ConfigurationScaleAndPresetsBecomeTheirTexts)
{
    // One row holds the input numbers and the texts expected for them.
    struct Case
    {
        double sampleRate;
        int32_t blockSize, latency;
        float scale;
        const char *rateText, *blockText, *latencyText, *scaleText;
    };
    // Rates are given in kHz without trailing zeros (96000 becomes "96", 22050 becomes "22.05"),
    // while the scale keeps two decimals (0.8 becomes "0.80"). Block size and latency are plain
    // whole numbers.
    const Case cases[] {
        { 96000, 512, 0, 1.0f, "96", "512", "0", "1.00" },
        { 44100, 64, 32, 2.0f, "44.1", "64", "32", "2.00" },
        { 22050, 4096, 7, 1.25f, "22.05", "4096", "7", "1.25" },
        { 48000, 1, 100000, 0.8f, "48", "1", "100000", "0.80" },
    };
    const auto list = presets(3, 2);
    for (const auto& c : cases)
    {
        auto sources = stereoAt(c.sampleRate, c.blockSize, c.latency);
        sources.scaleFactor = c.scale;
        // The sources hold a pointer, so the list has to outlive the collectInfo call.
        sources.presets = &list;
        const auto info = TKQDiagnostic::collectInfo(sources, true);

        EXPECT_EQ(keysOf(info), unionOf({ briefKeys, configurationKeys })) << c.rateText;
        EXPECT_EQ(info.at("sampleRate"), c.rateText);
        EXPECT_EQ(info.at("bufferSize"), c.blockText);
        EXPECT_EQ(info.at("latency"), c.latencyText);
        EXPECT_EQ(info.at("channels"), "Stereo -> Stereo");
        EXPECT_EQ(info.at("scale"), c.scaleText);
        EXPECT_EQ(info.at("numFactoryPresets"), "3");
        EXPECT_EQ(info.at("numUserPresets"), "2");
    }
}

// The preference test is a real write: both forms report "Passed", and the file on disk must then
// hold a time from between the two clock readings.
TEST_F(Diagnostic, EveryBuildWritesTheTimeUnderDiagnosticAndReadsItBack)
{
    timeval before {};
    gettimeofday(&before, nullptr);
    EXPECT_EQ(TKQDiagnostic::collectInfo({}, true).at("prefsTest"), "Passed");
    EXPECT_EQ(TKQDiagnostic::collectInfo({}, false).at("prefsTest"), "Passed");
    timeval after {};
    gettimeofday(&after, nullptr);

    std::ifstream in(TKQPreferenceStore::fileFor("com.quorvane"));
    ASSERT_TRUE(in);
    // The time is stored as a JSON string, so it is taken out as text and then converted.
    const auto stored = std::stoll(nlohmann::json::parse(in).at("Diagnostic").get<std::string>());
    // Whole seconds are compared, so a write in the same second as either reading has to pass;
    // hence the inclusive bounds.
    EXPECT_GE(stored, before.tv_sec);
    EXPECT_LE(stored, after.tv_sec);
}

TEST_F(Diagnostic, FullFormAddsHostSettingsMachineAndPreferences)
{
    const TKQUserPrefs prefs;
    auto sources = stereoAt(48000, 512, 0);
    // A pointer into prefs, which therefore has to live until the information is collected.
    sources.prefsById = &prefs.prefsById;
    // The settings link and the machine facts are supplied as functions, so fixed values can stand
    // in for those of the machine running the test. Both may be unset, as in the full collection
    // of the test above.
    sources.settingsUrl = [] { return juce::String("https://www.quorvane.com/tessaline/3.15.0?bd=2"); };
    sources.hostDescription = "Unknown";
    sources.machineFacts = [] {
        // The order of the fields is processor, model, operating system, cores, as the
        // expectations below show.
        return TKQMachineFacts { "Test CPU @ 3.00GHz", "Maker Box 9", "Linux Debian (6.1.0)", 8 };
    };
    const auto info = TKQDiagnostic::collectInfo(sources, false);

    EXPECT_EQ(keysOf(info), unionOf({ briefKeys, configurationKeys, fullOnlyKeys }));
    EXPECT_EQ(info.at("daw"), "Unknown");
    EXPECT_EQ(info.at("setting"), "https://www.quorvane.com/tessaline/3.15.0?bd=2");
    EXPECT_EQ(info.at("processor"), "Test CPU @ 3.00GHz");
    EXPECT_EQ(info.at("model"), "Maker Box 9");
    EXPECT_EQ(info.at("os"), "Linux Debian (6.1.0)");
    EXPECT_EQ(info.at("cores"), "8");
    // No preference was set before, so these are the default values. The lines are sorted by
    // label, and the last one ends in a newline too.
    EXPECT_EQ(info.at("preferences"), "Advanced Pane: Closed in New Instances\n"
                                      "Control Granularity: Standard\n"
                                      "Dark Mode: Auto\n"
                                      "Enable Hover Markers: Enabled\n"
                                      "Enable Metering: Enabled\n"
                                      "Enable Scroll Input: Enabled\n"
                                      "Enable Tooltips: Enabled\n"
                                      "GPU Acceleration: Enabled\n"
                                      "Keyboard Focus: Single-Click\n"
                                      "Language: None\n"
                                      "Window Size: Standard (1.0x)\n");
}

// Labels in an order unlike the ids', so only sorting by label gives the expected lines.
class FakePref : public TKQUserPrefs::PrefBase
{
public:
    // The label also serves as the key, and the value name is the same for whatever index is
    // asked.
    FakePref(std::string labelToUse, std::string valueToUse) : label(std::move(labelToUse)), value(std::move(valueToUse))
    {
    }
    std::string getKey() const override { return label; }
    std::string getLabel() const override { return label; }
    std::string getCurrentValueName() const override { return value; }
    std::string getValueName(int) const override { return value; }

private:
    std::string label, value;
};

// The map is ordered by preference id, so the lines need a sort of their own. "Alpha" comes before
// "Alphabet", which begins with it, and "zeta" comes last because lower-case letters have higher
// byte values than capitals. The null entry gives no line.
TEST(DiagnosticPreferences, LinesFollowTheLabelsByteOrderAndSkipMissingEntries)
{
    FakePref zeta("zeta", "1"), alpha("Alpha", "2"), alphabet("Alphabet", "3"), beta("Beta", "4");
    const std::map<Prefs, TKQUserPrefs::PrefBase*> prefsById {
        { Prefs::AlwaysOpenAdvPane, &zeta },
        { Prefs::UIScale, &alpha },
        { Prefs::Language, &alphabet },
        { Prefs::DarkMode, &beta },
        { Prefs::Tooltips, nullptr },
    };
    EXPECT_EQ(TKQDiagnostic::preferencesText(prefsById), "Alpha: 2\nAlphabet: 3\nBeta: 4\nzeta: 1\n");
    EXPECT_EQ(TKQDiagnostic::preferencesText({}), "");
}

// DSP is rounded to one decimal and GPU is cut to a whole number, so 0.99 reads "1.0%" for one and
// "< 1%" for the other. Zero is a real mean. NaN counts as no mean, which a bare test for a
// negative value would miss, since comparisons with NaN are false.
TEST(DiagnosticText, LoadTextsShowOneDecimalForDspWholePercentForGpuAndWaitWithoutAMean)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::tuple<float, juce::String, juce::String>> cases {
        { -1.0f, "Loading...", "Loading..." },
        { nan, "Loading...", "Loading..." },
        { 0.0f, "0.0%", "< 1%" },
        { 0.99f, "1.0%", "< 1%" },
        { 1.0f, "1.0%", "1%" },
        { 12.345f, "12.3%", "12%" },
        { 57.8f, "57.8%", "57%" },
        { 250.0f, "250.0%", "250%" },
    };
    for (const auto& [mean, dsp, gpu] : cases)
    {
        const auto usage = usageWithMean(mean);
        EXPECT_EQ(TKQDiagnostic::dspLoadText(usage.get()), dsp) << mean;
        EXPECT_EQ(TKQDiagnostic::gpuLoadText(usage.get()), gpu) << mean;
    }
    // A null usage reads the same as one without a mean.
    EXPECT_EQ(TKQDiagnostic::dspLoadText(nullptr), "Loading...");
    EXPECT_EQ(TKQDiagnostic::gpuLoadText(nullptr), "Loading...");
}

// The rate is the kHz text that collectInfo produces, so milliseconds are samples divided by rate.
// From 1 ms up the result is rounded to a whole number: 512 / 44.1 = 11.6 gives "12". Below that
// one significant digit stays: 20 / 96 = 0.208 gives "0.2" and 1 / 192 = 0.0052 gives "0.005",
// where whole milliseconds would show 0.
TEST(DiagnosticText, LatencyMillisecondsKeepTheFirstSignificantDigit)
{
    const std::vector<std::tuple<juce::String, juce::String, juce::String>> cases {
        { "512", "44.1", "12" },
        { "20", "96", "0.2" },
        { "1", "192", "0.005" },
        { "64", "48", "1" },
        { "0", "48", "0" },
        { "24", "48", "0.5" },
        { "3", "44.1", "0.07" },
        { "4800", "48", "100" },
    };
    for (const auto& [samples, rate, text] : cases)
        EXPECT_EQ(TKQDiagnostic::latencyMillisecondsText(samples, rate), text) << samples << " at " << rate;
}

// Takes the run after the "Build: " label. The bound i + 1 keeps a label at the very end from
// being read past, and an empty string comes back when there is no label.
juce::String revisionOf(const std::vector<TKQTextRun>& runs)
{
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        if (runs[i].text == "Build: ")
            return runs[i + 1].text;
    return {};
}

TEST(DiagnosticText, EmptyInfoInDisplayFormShowsQuestionMarksAndNoLatency)
{
    // The display form with an empty map, no DSP usage and a GPU mean of 3.
    const auto runs = TKQDiagnostic::buildInfoText({}, nullptr, usageWithMean(3.0f), true);
    const auto revision = revisionOf(runs);
    // The revision changes from build to build, so it is only checked for being present, and then
    // goes into the expected text as it was found.
    EXPECT_TRUE(revision.isNotEmpty() && revision != "?");
    // A missing value leaves its row in place with "?", and the unit still follows it, as in "?x".
    // The latency row is left out altogether.
    EXPECT_EQ(TKQDiagnostic::joinedText(runs), "Tessaline Info\n"
                                               "Architecture: ?\n"
                                               "Build: "
                                                   + revision
                                                   + "\n"
                                                     "Channels: ?\n"
                                                     "DSP Usage: Loading...\n"
                                                     "GPU Usage: 3%\n"
                                                     "Format: ?\n"
                                                     "HiDPI: ?x\n"
                                                     "Max Buffer Size: ?\n"
                                                     "Version: ?\n"
                                                     "Click to Copy to Clipboard");
    EXPECT_EQ(runs.back().text, "Click to Copy to Clipboard");
    // The hint is the last run and is centred under the left-aligned rows.
    EXPECT_EQ(runs.back().style.alignment, TKQTextAlign::centre);
}

// Holds the keys of the full form with a configuration, so the report has a value for each of its
// rows. The preferences are one text with its own line ends, as preferencesText makes it.
Info reportInfo()
{
    return { { "architecture", "x86_64" },
             { "version", "3.15.0" },
             { "format", "LV2" },
             { "sampleRate", "48" },
             { "bufferSize", "512" },
             { "channels", "Stereo -> Stereo" },
             { "latency", "0" },
             { "scale", "1.00" },
             { "numFactoryPresets", "40" },
             { "numUserPresets", "2" },
             { "prefsTest", "Passed" },
             { "daw", "Some Host" },
             { "setting", "https://www.quorvane.com/tessaline/3.15.0" },
             { "model", "Maker Box 9" },
             { "os", "Linux Debian (6.1.0)" },
             { "processor", "Test CPU" },
             { "cores", "8" },
             { "preferences", "Dark Mode: Auto\nLanguage: None\n" } };
}

TEST(DiagnosticText, ReportFormIsTheWholeMarkdownReport)
{
    const auto runs = TKQDiagnostic::buildInfoText(reportInfo(), usageWithMean(3.21f), usageWithMean(0.5f), false);
    const auto revision = revisionOf(runs);
    EXPECT_EQ(TKQDiagnostic::joinedText(runs), "# Tessaline Info\n"
                                               "Architecture: x86_64\n"
                                               "Build: "
                                                   + revision
                                                   + "\n"
                                                     "Channels: Stereo -> Stereo\n"
                                                     "DSP Usage: 3.2%\n"
                                                     "GPU Usage: < 1%\n"
                                                     "DAW: Some Host\n"
                                                     "Format: LV2\n"
                                                     "HiDPI: 1.00x\n"
                                                     "Latency: 0 (0 ms)\n"
                                                     "Max Buffer Size: 512\n"
                                                     "Presets: 40 (Factory), 2 (User)\n"
                                                     "Version: 3.15.0\n"
                                                     "Sample Rate: 48 kHz\n"
                                                     "Settings: https://www.quorvane.com/tessaline/3.15.0\n"
                                                     "\n"
                                                     "### System Info\n"
                                                     "Model: Maker Box 9\n"
                                                     "OS: Linux Debian (6.1.0)\n"
                                                     "Processor: Test CPU\n"
                                                     "Processor Cores: 8\n"
                                                     "\n"
                                                     "### Preferences\n"
                                                     "Dark Mode: Auto\n"
                                                     "Language: None\n"
                                                     "\n"
                                                     "### Tests\n"
                                                     "Prefs Test: Passed\n");
    // The line end after the last value is a run of its own, not part of that value.
    EXPECT_EQ(runs.back().text, "\n");
}

TEST(DiagnosticText, RunsCarryTheirStyles)
{
    // Holds only the two properties that differ between the runs; colour and size are the same for
    // the listed runs and are compared with constants below.
    struct Expected
    {
        TKQFontKind fontKind;
        TKQTextAlign alignment;
    };
    using Kind = TKQFontKind;
    using Align = TKQTextAlign;
    const Expected base { Kind::textRegular, Align::left }, value { Kind::textBold, Align::left },
        note { Kind::textItalic, Align::left }, heading { Kind::textItalic, Align::centre };
    // The texts are whole runs, which shows how a row is put together: a regular label, a bold
    // value and, for latency, an italic note. Headings carry their "#" marks and line end within
    // the run, and the preferences stay one regular run instead of being split into labels and
    // values.
    const std::vector<std::pair<juce::String, Expected>> cases {
        { "# Tessaline Info\n", heading },
        { "Architecture: ", base },
        { "x86_64", value },
        { "Latency: ", base },
        { " (0 ms)", note },
        { "### Tests\n", heading },
        { "Passed", value },
        { "Dark Mode: Auto\nLanguage: None\n", base },
    };
    const auto runs = TKQDiagnostic::buildInfoText(reportInfo(), nullptr, nullptr, false);
    for (const auto& [text, expected] : cases)
    {
        // Takes the first run with exactly this text.
        const auto found = std::find_if(runs.begin(), runs.end(), [&](const TKQTextRun& r) { return r.text == text; });
        // Has to stop the test, because found is dereferenced right after it.
        ASSERT_NE(found, runs.end()) << text;
        EXPECT_EQ(found->style.fontKind, expected.fontKind) << text;
        EXPECT_EQ(found->style.alignment, expected.alignment) << text;
        EXPECT_EQ(found->style.colour, 0xff000000u) << text;
        EXPECT_EQ(found->style.size, 14.0f) << text;
    }
}

// The milliseconds are worked out from both values, so with either of them missing the row goes as
// a whole instead of showing "?".
TEST(DiagnosticText, LatencyRowNeedsBothSampleRateAndLatency)
{
    for (const auto* missing : { "sampleRate", "latency" })
    {
        // A fresh copy each round, so that just one key is missing at a time.
        auto info = reportInfo();
        info.erase(missing);
        const auto text = TKQDiagnostic::joinedText(TKQDiagnostic::buildInfoText(info, nullptr, nullptr, false));
        EXPECT_FALSE(text.contains("Latency:")) << missing;
    }
}

// The functions take the contents of the system files as strings, so made-up machines can be
// checked without touching the real files.
TEST(MachineFacts, LinuxSourcesBecomeTheReportedFacts)
{
    // Each processor has its own block in the text; the first "model name" line decides and later
    // ones are ignored.
    EXPECT_EQ(processorBrandFromCpuInfo("processor\t: 0\nvendor_id\t: GenuineX\nmodel name\t: Test CPU @ 3.00GHz\n"
                                        "processor\t: 1\nmodel name\t: Other CPU\n"),
              "Test CPU @ 3.00GHz");
    EXPECT_EQ(processorBrandFromCpuInfo("processor\t: 0\n"), "");
    // The limit is 64 bytes, not characters: 80 letters are cut to 64. In the next case 63 letters
    // and a two-byte character make 65 bytes, and a cut at 64 would split that character, so it is
    // dropped and 63 letters remain.
    EXPECT_EQ(processorBrandFromCpuInfo("model name\t: " + std::string(80, 'x') + "\n"), juce::String::repeatedString("x", 64));
    // A cut inside a two-byte character keeps the text valid.
    EXPECT_EQ(processorBrandFromCpuInfo("model name\t: " + std::string(63, 'x') + "\xc3\xa9z\n"),
              juce::String::repeatedString("x", 63));

    // The line end of each part is removed before the two are joined with a space.
    EXPECT_EQ(machineModelFrom("Maker Inc.\n", "Box 9\n"), "Maker Inc. Box 9");
    // Without a vendor the result is empty, even though the product is known.
    EXPECT_EQ(machineModelFrom("", "Box 9\n"), "");

    // The distribution's name comes from PRETTY_NAME without its quotes, not from the NAME line
    // before it, and the kernel release follows in brackets.
    EXPECT_EQ(operatingSystemFrom("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "6.1.0-13-amd64\n"),
              "Linux Debian GNU/Linux 12 (bookworm) (6.1.0-13-amd64)");
    // Works without quotes and without a line end after the release as well.
    EXPECT_EQ(operatingSystemFrom("PRETTY_NAME=Arch\n", "6.6"), "Linux Arch (6.6)");

    // Reads the real machine, so only what holds on any Linux system is checked.
    const auto here = TKQMachineFacts::ofThisMachine();
    EXPECT_GT(here.cores, 0);
    EXPECT_TRUE(here.os.startsWith("Linux "));
}
} // namespace
