#include "QvnHeadlessHost.h"

#include <stdexcept>

using namespace juce;

namespace
{
// The URI of the bundle's plug-in: the subject declared "a lv2:Plugin" in its manifest.
String lv2PluginURI(const File& bundle)
{
    const auto manifest = bundle.getChildFile("manifest.ttl").loadFileAsString();
    const auto declaration = manifest.indexOf("a lv2:Plugin");
    const auto open = manifest.substring(0, declaration).lastIndexOfChar('<');
    if (declaration < 0 || open < 0)
        return {};
    return manifest.substring(open + 1, manifest.indexOfChar(open, '>'));
}

std::unique_ptr<PluginDescription> findPlugin(AudioPluginFormat& format, const File& bundle)
{
    OwnedArray<PluginDescription> found;
    if (format.getName() == "VST3")
        format.findAllTypesForFile(found, bundle.getFullPathName());
    else
    {
        // The format has read its default folders already; a bundle elsewhere is read now and
        // replaces a plug-in of the same URI found there.
        const auto folder = bundle.getParentDirectory();
        const auto defaults = format.getDefaultLocationsToSearch();
        bool inDefaultFolder = false;
        for (int i = 0; i < defaults.getNumPaths(); ++i)
            inDefaultFolder = inDefaultFolder || defaults[i] == folder;
        if (!inDefaultFolder)
            format.searchPathsForPlugins(FileSearchPath(folder.getFullPathName()), false, false);
        format.findAllTypesForFile(found, lv2PluginURI(bundle));
    }
    if (found.isEmpty())
        return nullptr;
    return std::make_unique<PluginDescription>(*found[0]);
}
} // namespace

QvnHeadlessHost::QvnHeadlessHost(const File& bundle)
{
    formats.addDefaultFormats();
    const bool isVST3 = bundle.hasFileExtension(".vst3");
    for (auto* candidate : formats.getFormats())
    {
        if ((candidate->getName() == "VST3") != isVST3 || (!isVST3 && candidate->getName() != "LV2"))
            continue;
        auto description = findPlugin(*candidate, bundle);
        if (description == nullptr)
            throw std::runtime_error("no plug-in found in " + bundle.getFullPathName().toStdString());
        String error;
        instance = formats.createPluginInstance(*description, 48000.0, 512, error);
        if (instance == nullptr)
            throw std::runtime_error("cannot load " + bundle.getFullPathName().toStdString() + ": " + error.toStdString());
        format = candidate->getName();
        return;
    }
    throw std::runtime_error("this host was built without the format of " + bundle.getFullPathName().toStdString());
}

QvnHeadlessHost::~QvnHeadlessHost()
{
    if (instance != nullptr)
        instance->releaseResources();
}

AudioProcessorParameter* QvnHeadlessHost::parameterNamed(const String& name) const
{
    for (auto* parameter : instance->getParameters())
        if (parameter->getName(1024) == name)
            return parameter;
    return nullptr;
}

bool QvnHeadlessHost::setParameterByText(const String& name, const String& valueText)
{
    auto* parameter = parameterNamed(name);
    if (parameter == nullptr)
        return false;
    const int steps = std::max(2, parameter->getNumSteps());
    for (int step = 0; step < steps; ++step)
    {
        const float normalised = static_cast<float>(step) / static_cast<float>(steps - 1);
        if (parameter->getText(normalised, 1024).trim() == valueText)
        {
            parameter->setValueNotifyingHost(normalised);
            return true;
        }
    }
    return false;
}

void QvnHeadlessHost::prepare(double sampleRate, int blockSize)
{
    instance->setRateAndBufferSizeDetails(sampleRate, blockSize);
    instance->prepareToPlay(sampleRate, blockSize);
}

void QvnHeadlessHost::process(AudioBuffer<float>& audio, int blockSize, bool bypassed, const std::function<void(int)>& beforeBlock)
{
    const int channels = std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    jassert(channels <= audio.getNumChannels());
    // Like a DAW: the plug-in's bypass parameter follows the host's bypass, then the block runs.
    auto* bypass = instance->getBypassParameter();
    MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        if (beforeBlock)
            beforeBlock(start);
        const int length = std::min(blockSize, audio.getNumSamples() - start);
        AudioBuffer<float> block(audio.getArrayOfWritePointers(), channels, start, length);
        midi.clear();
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
