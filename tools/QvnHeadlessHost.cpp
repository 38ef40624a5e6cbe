/*
 * Loads one plug-in bundle through JUCE's format classes and drives the instance without an
 * editor. The constructor picks the format from the extension, finds the first plug-in in the
 * bundle and creates it; prepare() must then run before process(). Parameter values travel as
 * text: valueTexts() asks the plug-in how its values read, and valueForText() goes back from such
 * a text to the normalised 0 to 1 value. process() works in place on the caller's buffer, block by
 * block.
 */
#include "QvnHeadlessHost.h"

#include "ChoiceValueText.h"
#include "Lv2SingleBundle.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace juce;

namespace
{
std::runtime_error bundleError(const File& bundle, const String& problem)
{
    return std::runtime_error((bundle.getFullPathName() + ": " + problem).toStdString());
}

std::unique_ptr<PluginDescription> firstPlugin(const OwnedArray<PluginDescription>& found)
{
    // Copies the description, since the array deletes its own elements.
    return found.isEmpty() ? nullptr : std::make_unique<PluginDescription>(*found[0]);
}

// The leading number of text and how many digits follow its point; nullopt when it starts with none.
std::optional<std::pair<double, int>> leadingNumber(const String& text)
{
    // "-3.0 dB" gives -3.0 with one digit after the point, "12" gives 12 with none. A sign or
    // point without a digit is no number.
    const auto number = text.initialSectionContainingOnly("+-0123456789.");
    if (!number.containsAnyOf("0123456789"))
        return std::nullopt;
    const int point = number.indexOfChar('.');
    return std::pair { number.getDoubleValue(), point < 0 ? 0 : number.length() - point - 1 };
}

// True when typed names the value the parameter shows as shown: the same text in any case, or a
// number that rounds to the shown one ("1" for "1.0000", "-3" for "-3.0 dB").
bool showsTheSameValue(const String& shown, const String& typed)
{
    if (shown.equalsIgnoreCase(typed))
        return true;
    const auto shownNumber = leadingNumber(shown);
    const auto typedNumber = leadingNumber(typed);
    // The typed text may hold nothing but spaces after its number, so for a shown "-3.0 dB" the
    // text "-3" is compared as a number and "-3 Hz" is refused.
    if (!shownNumber || !typedNumber || typed.substring(typed.initialSectionContainingOnly("+-0123456789.").length()).trim().isNotEmpty())
        return false;
    // Half a unit of the last shown digit: for "-3.0 dB" that is 0.05, so -3.04 matches and -3.1
    // does not. The tiny factor below keeps binary rounding from refusing a number right on the
    // edge.
    const double halfLastDigit = 0.5 * std::pow(10.0, -shownNumber->second);
    return std::abs(shownNumber->first - typedNumber->first) <= halfLastDigit * (1.0 + 1e-9);
}
} // namespace

std::vector<std::string> toStdStrings(const StringArray& texts)
{
    std::vector<std::string> result;
    for (const auto& text : texts)
        result.push_back(text.toStdString());
    return result;
}

QvnHeadlessHost::QvnHeadlessHost(const File& bundle)
{
    std::unique_ptr<PluginDescription> description;
    OwnedArray<PluginDescription> found;
    if (bundle.hasFileExtension(".vst3"))
    {
        if (!bundle.exists())
            throw bundleError(bundle, "no such bundle");
        auto* vst3 = new VST3PluginFormat();
        formats.addFormat(vst3);
        vst3->findAllTypesForFile(found, bundle.getFullPathName());
        description = firstPlugin(found);
    }
    else if (bundle.hasFileExtension(".lv2"))
    {
        if (!bundle.isDirectory())
            throw bundleError(bundle, bundle.exists() ? "an LV2 bundle is a folder" : "no such bundle");
        if (!bundle.getChildFile("manifest.ttl").existsAsFile())
            throw bundleError(bundle, "not an LV2 bundle (no manifest.ttl)");
        loadOnlyThisLv2Bundle(bundle);
        lv2Scratch.emplace();
        // The scratch folder is the temporary directory only while the format is being
        // constructed; the lambda's end restores the setting. The pointer is then owned by
        // formats, which addFormat hands it to.
        auto* lv2 = [&] {
            const ScratchFolder::AsTemporaryDirectory temporaryFilesInScratch(*lv2Scratch);
            return new LV2PluginFormat();
        }();
        formats.addFormat(lv2);
        const auto uris = lv2PluginUrisOfChosenBundle();
        if (!uris.isEmpty())
            lv2->findAllTypesForFile(found, uris[0]);
        description = firstPlugin(found);
    }
    else
        throw bundleError(bundle, "not a .vst3 or .lv2 bundle");

    // Both branches leave description null when the search found nothing, so this one check serves
    // both formats.
    if (description == nullptr)
        throw bundleError(bundle, "no plug-in found in the bundle");
    String error;
    // The rate and block size are starting values for creating the instance; prepare() gives it
    // the real ones.
    instance = formats.createPluginInstance(*description, 48000.0, 512, error);
    if (instance == nullptr)
        throw bundleError(bundle, "cannot load the plug-in: " + error);
    format = description->pluginFormatName;
}

QvnHeadlessHost::~QvnHeadlessHost()
{
    if (instance != nullptr)
        instance->releaseResources();
}

int QvnHeadlessHost::numChannels() const
{
    return std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
}

AudioProcessorParameter* QvnHeadlessHost::parameterNamed(const String& name) const
{
    // The match is exact, including case, and the first of several parameters with the same name
    // wins.
    for (auto* parameter : instance->getParameters())
        if (parameter->getName(1024) == name)
            return parameter;
    return nullptr;
}

StringArray QvnHeadlessHost::valueTexts(const AudioProcessorParameter& parameter) const
{
    // A range can have about 2^31 steps, so only its two ends are asked for.
    if (!isListed(parameter))
        return { parameter.getText(0.0f, 1024).trim(), parameter.getText(1.0f, 1024).trim() };
    StringArray texts;
    // At least two steps keep the divisor below from being zero. Five steps are read at 0, 0.25,
    // 0.5, 0.75 and 1.
    const int steps = std::max(2, parameter.getNumSteps());
    for (int step = 0; step < steps; ++step)
        texts.add(parameter.getText(static_cast<float>(step) / static_cast<float>(steps - 1), 1024).trim());
    return texts;
}

String QvnHeadlessHost::allowedValues(const AudioProcessorParameter& parameter) const
{
    const auto texts = valueTexts(parameter);
    if (isListed(parameter))
        return allowedChoices(toStdStrings(texts));
    return "from \"" + texts[0] + "\" to \"" + texts[1] + "\", as the plug-in shows them";
}

std::optional<float> QvnHeadlessHost::valueForText(const AudioProcessorParameter& parameter, const String& valueText) const
{
    if (isListed(parameter))
    {
        const auto texts = valueTexts(parameter);
        const auto step = choiceNamed(toStdStrings(texts), valueText.toStdString());
        if (!step)
            return std::nullopt;
        // The inverse of the spacing in valueTexts(): index 2 of five texts gives 2 / 4 = 0.5. A
        // list has at least two texts, so the divisor is not zero.
        return static_cast<float>(*step) / static_cast<float>(texts.size() - 1);
    }
    // The parameter's own reading is not taken on trust: the value is turned back into text and
    // must show what was typed. A number beyond the range is clamped to an end, whose text then
    // differs, so it yields nullopt instead of silently becoming the limit.
    const float value = std::clamp(parameter.getValueForText(valueText), 0.0f, 1.0f);
    if (!showsTheSameValue(parameter.getText(value, 1024).trim(), valueText.trim()))
        return std::nullopt;
    return value;
}

bool QvnHeadlessHost::setParameterByText(const String& name, const String& valueText)
{
    auto* parameter = parameterNamed(name);
    if (parameter == nullptr)
        return false;
    const auto value = valueForText(*parameter, valueText);
    if (!value)
        return false;
    parameter->setValueNotifyingHost(*value);
    return true;
}

void QvnHeadlessHost::prepare(double sampleRate, int blockSize)
{
    // Sets what the instance reports as its rate and block size before prepareToPlay(), where a
    // plug-in may ask for them.
    instance->setRateAndBufferSizeDetails(sampleRate, blockSize);
    instance->prepareToPlay(sampleRate, blockSize);
}

void QvnHeadlessHost::process(AudioBuffer<float>& audio, int blockSize, bool bypassed, const std::function<void(int)>& beforeBlock)
{
    const int channels = numChannels();
    // The plug-in reads and writes every one of its channels: a narrower buffer would be overrun.
    if (audio.getNumChannels() < channels)
        throw std::invalid_argument("the plug-in needs " + std::to_string(channels) + " channels, the buffer has " + std::to_string(audio.getNumChannels()));
    // Like a DAW: the plug-in's bypass parameter follows the host's bypass, then the block runs.
    auto* bypass = instance->getBypassParameter();
    MidiBuffer midi;
    // blockSize must be at least 1 for the loop to advance, and no larger than the size given to
    // prepare(). For 1200 samples and blocks of 512 the lengths are 512, 512 and 176.
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // Called before the lock is taken and before the block is touched, so an exception thrown
        // here ends the run cleanly between two blocks.
        if (beforeBlock)
            beforeBlock(start);
        const int length = std::min(blockSize, audio.getNumSamples() - start);
        // Refers to the caller's samples without copying them, so the plug-in's output replaces
        // its input.
        AudioBuffer<float> block(audio.getArrayOfWritePointers(), channels, start, length);
        // A plug-in may leave MIDI output in the buffer, which must not come back as input to the
        // next block.
        midi.clear();
        // The parameter is written only when its state, split at 0.5, differs from the request, so
        // the plug-in is not notified again for every block. The bypassed argument thus overrides
        // a bypass value set earlier.
        if (bypass != nullptr && (bypass->getValue() >= 0.5f) != bypassed)
            bypass->setValueNotifyingHost(bypassed ? 1.0f : 0.0f);
        const ScopedLock lock(instance->getCallbackLock());
        if (bypassed)
            instance->processBlockBypassed(block, midi);
        else
            instance->processBlock(block, midi);
    }
}

MemoryBlock QvnHeadlessHost::saveState()
{
    MemoryBlock state;
    instance->getStateInformation(state);
    return state;
}

void QvnHeadlessHost::restoreState(const MemoryBlock& state)
{
    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}
