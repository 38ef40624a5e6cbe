/*
 * Gathers the facts about a running instance into a map of strings and turns the map into styled
 * text. collectInfo fills the map, buildInfoText arranges its entries in rows, and joinedText
 * drops the styles. The keys are the only link between the first two, so a key renamed in one must
 * be renamed in the other; a key that is absent prints as "?". The load figures stay out of the
 * map, which lets the same map be rendered again later with newer loads.
 */
#include "ui/editor/diagnostics/TKQDiagnostic.h"

#include "plugin/PrefType.h"
#include "plugin/TKQBusLayouts.h"
#include "product/ProductDefinition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/time.h>

namespace
{
using Prefs = TKQUserPrefs::Prefs;

// The format must take exactly one double. A finite double has at most 309 digits before the
// point, so "%.0f" and "%.1f" fit the buffer, and snprintf would cut anything longer.
juce::String formatted(const char* format, double value)
{
    std::array<char, 400> text {};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

// Halves away from zero; printed through the C library so a non-finite value cannot overflow a cast.
juce::String roundedInteger(double value)
{
    return formatted("%.0f", std::round(value));
}

int64_t secondsSinceEpoch()
{
    timeval now {};
    gettimeofday(&now, nullptr);
    // Whole seconds result: 12 s and 345678 microseconds make 12345 ms, then 12.
    const int64_t milliseconds = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
    return milliseconds / 1000;
}

// Writes the time under "Diagnostic" in the maker-wide domain and reads it back.
juce::String preferenceStoreTest()
{
    const auto written = secondsSinceEpoch();
    // The time written differs from what a run in an earlier second left behind, so reading back
    // that old value counts as a failure.
    PrefType(makePreferencesDomain(""), "Diagnostic").setString(std::to_string(written));
    synchronizePreferences(makePreferencesDomain(""));
    // A new PrefType does the reading, not the object that wrote. atoll turns empty or non-numeric
    // text into 0, which does not match the time and so gives "Failed".
    const auto readBack = std::atoll(PrefType(makePreferencesDomain(""), "Diagnostic").getString().c_str());
    synchronizePreferences(makePreferencesDomain(""));
    return readBack == written ? "Passed" : "Failed";
}

uint32_t countPresets(const std::vector<TKPresetRecord>* presets, TKPresetFileKind kind)
{
    if (presets == nullptr)
        return 0;
    return static_cast<uint32_t>(std::count_if(presets->begin(), presets->end(),
                                               [kind](const TKPresetRecord& p) { return p.fileKind == kind; }));
}

// Each style is built on its first use, not while the binary loads, and is then shared by
// reference. The four differ only in font kind or alignment.
const TKQTextStyle& baseStyle()
{
    static const TKQTextStyle style(TKQFontKind::textRegular, 0xff000000, TKQTextAlign::left, 0xff111111, 0, 14);
    return style;
}
const TKQTextStyle& valueStyle()
{
    static const TKQTextStyle style(TKQFontKind::textBold, 0xff000000, TKQTextAlign::left, 0xff111111, 0, 14);
    return style;
}
const TKQTextStyle& noteStyle()
{
    static const TKQTextStyle style(TKQFontKind::textItalic, 0xff000000, TKQTextAlign::left, 0xff111111, 0, 14);
    return style;
}
const TKQTextStyle& headingStyle()
{
    static const TKQTextStyle style(TKQFontKind::textItalic, 0xff000000, TKQTextAlign::centre, 0xff111111, 0, 14);
    return style;
}

// Appends the runs of the text in reading order.
class RunWriter
{
public:
    explicit RunWriter(const TKQDiagnostic::Info& infoToRead) : info(infoToRead) {}

    juce::String value(const std::string& key) const
    {
        const auto found = info.find(key);
        return found == info.end() ? juce::String("?") : found->second;
    }
    bool has(const std::string& key) const { return info.count(key) != 0; }

    void add(const juce::String& text, const TKQTextStyle& style) { runs.push_back({ text, style }); }
    // A row is three runs, so label and value keep their own styles. The label brings its own
    // colon and space, since joinedText adds nothing between runs.
    void row(const juce::String& label, const juce::String& text)
    {
        add(label, baseStyle());
        add(text, valueStyle());
        add("\n", baseStyle());
    }
    void heading(const juce::String& text) { add(text + "\n", headingStyle()); }
    void blankLine() { add("\n", baseStyle()); }

    std::vector<TKQTextRun> runs;

private:
    // Held by reference, so the map must outlive the writer; buildInfoText keeps its own copy as a
    // parameter for that.
    const TKQDiagnostic::Info& info;
};
} // namespace

juce::String TKQDiagnostic::wrapperTypeName(int wrapperType)
{
    // The position is the value of JUCE's WrapperType, so the order must follow that enumeration:
    // 3 gives "AU", while -1 or 9 gives an empty string.
    static const std::array<const char*, 9> names { "Undefined", "VST", "VST3", "AU", "AUv3",
                                                    "AAX", "Standalone", "Unity", "LV2" };
    return wrapperType >= 0 && wrapperType < static_cast<int>(names.size()) ? names[static_cast<size_t>(wrapperType)]
                                                                            : "";
}

juce::String TKQDiagnostic::describeLayout(int layoutCode)
{
    // Shortens JUCE's wording: "Quadraphonic" becomes "Quad" and "5.1 Surround" becomes "5.1".
    return juce::channelSetForLayout(layoutCode)
        .getDescription()
        .replace("Quadraphonic", "Quad")
        .replace(" Surround", "");
}

juce::String TKQDiagnostic::preferencesText(const std::map<Prefs, TKQUserPrefs::PrefBase*>& prefsById)
{
    const auto labelOf = [&prefsById](Prefs id) {
        const auto found = prefsById.find(id);
        return found == prefsById.end() || found->second == nullptr ? std::string() : found->second->getLabel();
    };
    std::vector<Prefs> ids { Prefs::Language, Prefs::AlwaysOpenAdvPane, Prefs::Granularity,
                             Prefs::DoubleClickKeyEntry, Prefs::DarkMode, Prefs::Metering,
                             Prefs::Scrolling, Prefs::Tooltips, Prefs::HoverMarkers,
                             Prefs::GPUAcceleration, Prefs::UIScale };
    // Sorted by label, so the order follows the text and not the list above. A preference that is
    // absent or null sorts as an empty label and is skipped by the loop below.
    std::sort(ids.begin(), ids.end(), [&labelOf](Prefs a, Prefs b) { return labelOf(a) < labelOf(b); });

    std::string text;
    for (const auto id : ids)
        if (const auto found = prefsById.find(id); found != prefsById.end() && found->second != nullptr)
            text += found->second->getLabel() + ": " + found->second->getCurrentValueName() + "\n";
    // JUCE expects ASCII when a String is made straight from a char pointer, so the bytes are
    // decoded as UTF-8 explicitly.
    return juce::String::fromUTF8(text.c_str());
}

TKQDiagnostic::Info TKQDiagnostic::collectInfo(const TKQDiagnosticSources& sources, bool brief)
{
    Info info;
    info["architecture"] = "x86_64";
    info["version"] = juce::String(productVersion);
    info["format"] = wrapperTypeName(sources.wrapperType);
    // Without a configuration these keys stay absent: buildInfoText then leaves out the latency
    // row and prints "?" for the others.
    if (const auto& configuration = sources.configuration)
    {
        // Kept in kHz, 44100 becoming "44.1", because latencyMillisecondsText divides samples by
        // this figure to get milliseconds directly.
        info["sampleRate"] = juce::String(configuration->hostSampleRate / 1000.0);
        info["bufferSize"] = juce::String(static_cast<uint32_t>(configuration->hostBlockSize));
        info["channels"] =
            describeLayout(configuration->inputLayout) + " -> " + describeLayout(configuration->outputLayout);
        info["latency"] = juce::String(static_cast<uint32_t>(configuration->latencySamples));
    }
    info["scale"] = juce::String(static_cast<double>(sources.scaleFactor), 2);
    info["numFactoryPresets"] = juce::String(countPresets(sources.presets, TKPresetFileKind::factory));
    info["numUserPresets"] = juce::String(countPresets(sources.presets, TKPresetFileKind::user));
    info["prefsTest"] = preferenceStoreTest();
    // Returning here also spares the brief form the calls to settingsUrl and machineFacts, either
    // of which may be empty.
    if (brief)
        return info;

    info["daw"] = sources.hostDescription;
    info["setting"] = sources.settingsUrl ? sources.settingsUrl() : juce::String();
    const auto machine = sources.machineFacts ? sources.machineFacts() : TKQMachineFacts {};
    info["model"] = machine.model;
    info["os"] = machine.os;
    info["processor"] = machine.processor;
    info["cores"] = juce::String(machine.cores);
    info["preferences"] = sources.prefsById != nullptr ? preferencesText(*sources.prefsById) : juce::String();
    return info;
}

juce::String TKQDiagnostic::dspLoadText(const juce::TKQCPUUsage* usage)
{
    const float mean = usage != nullptr ? usage->mean.load() : -1.0f;
    // Negative means no reading yet, the state restartLoadMeasurement sets, and a null record
    // counts the same. The negated test also catches NaN, which "mean < 0" would let through.
    if (!(mean >= 0.0f))
        return "Loading...";
    return formatted("%.1f", mean) + "%";
}

juce::String TKQDiagnostic::gpuLoadText(const juce::TKQCPUUsage* usage)
{
    const float mean = usage != nullptr ? usage->mean.load() : -1.0f;
    if (!(mean >= 0.0f))
        return "Loading...";
    // Rounded down, so 12.9 shows as "12%" and 0.7 as "< 1%".
    const double whole = std::floor(static_cast<double>(mean));
    return whole < 1.0 ? juce::String("< 1%") : formatted("%.0f", whole) + "%";
}

juce::String TKQDiagnostic::latencyMillisecondsText(const juce::String& latencySamples,
                                                    const juce::String& sampleRateKHz)
{
    // Samples over kHz are milliseconds: 128 at 48 kHz is about 2.67.
    const float q = static_cast<float>(latencySamples.getDoubleValue())
                    / static_cast<float>(sampleRateKHz.getDoubleValue());
    if (q > 0.0f)
    {
        // Gives just enough decimals to reach the first significant digit. 24 samples at 48 kHz is
        // 0.5, whose negated logarithm 0.30 rounds up to one decimal, "0.5"; 2 samples is 0.0417,
        // 1.38 rounds up to two, "0.04". From 1 ms upwards there are none, so 2.67 becomes "3".
        const double decimals = std::ceil(std::max(0.0, -std::log10(static_cast<double>(q))));
        if (decimals > 0.0)
        {
            std::array<char, 400> text {};
            std::snprintf(text.data(), text.size(), "%.*f", static_cast<int>(decimals), static_cast<double>(q));
            return text.data();
        }
    }
    // Zero, NaN (zero samples at a zero rate) and infinity also end here, and none of them is cast
    // to an integer.
    return roundedInteger(static_cast<double>(q));
}

std::vector<TKQTextRun> TKQDiagnostic::buildInfoText(Info info, std::shared_ptr<juce::TKQCPUUsage> dspUsage,
                                                     std::shared_ptr<juce::TKQCPUUsage> gpuUsage, bool forDisplay)
{
    const auto dspText = dspLoadText(dspUsage.get());
    const auto gpuText = gpuLoadText(gpuUsage.get());

    RunWriter text(info);
    text.heading((forDisplay ? "" : "# ") + juce::String(productName) + " Info");
    text.row("Architecture: ", text.value("architecture"));
    text.row("Build: ", QVN_BUILD_REVISION);
    text.row("Channels: ", text.value("channels"));
    text.row("DSP Usage: ", dspText);
    text.row("GPU Usage: ", gpuText);
    // The display form skips the host row; every key it does read is one that the brief form of
    // collectInfo can supply.
    if (!forDisplay)
        text.row("DAW: ", text.value("daw"));
    text.row("Format: ", text.value("format"));
    text.row("HiDPI: ", text.value("scale") + "x");
    // Both keys are needed, as the milliseconds are worked out from the rate.
    if (text.has("sampleRate") && text.has("latency"))
    {
        text.add("Latency: ", baseStyle());
        text.add(text.value("latency"), valueStyle());
        text.add(" (" + latencyMillisecondsText(text.value("latency"), text.value("sampleRate")) + " ms)",
                 noteStyle());
        text.add("\n", baseStyle());
    }
    text.row("Max Buffer Size: ", text.value("bufferSize"));
    if (!forDisplay)
        text.row("Presets: ",
                 text.value("numFactoryPresets") + " (Factory), " + text.value("numUserPresets") + " (User)");
    text.row("Version: ", text.value("version"));
    if (forDisplay)
    {
        text.add("Click to Copy to Clipboard", headingStyle());
        // A member of a local object is not moved implicitly on return; without the move the runs
        // would be copied.
        return std::move(text.runs);
    }
    text.row("Sample Rate: ", text.value("sampleRate") + " kHz");
    text.row("Settings: ", text.value("setting"));
    text.blankLine();
    text.heading("### System Info");
    text.row("Model: ", text.value("model"));
    text.row("OS: ", text.value("os"));
    text.row("Processor: ", text.value("processor"));
    text.row("Processor Cores: ", text.value("cores"));
    text.blankLine();
    text.heading("### Preferences");
    text.add(text.value("preferences"), baseStyle());
    text.blankLine();
    text.heading("### Tests");
    text.row("Prefs Test: ", text.value("prefsTest"));
    return std::move(text.runs);
}

juce::String TKQDiagnostic::joinedText(const std::vector<TKQTextRun>& runs)
{
    juce::String text;
    // Line breaks are runs or parts of runs already, so plain joining restores the lines.
    for (const auto& run : runs)
        text += run.text;
    return text;
}
