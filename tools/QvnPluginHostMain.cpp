// qvn_plugin_host: runs a built VST3 or LV2 bundle without a display (run without arguments for
// the usage). process writes 32-bit float WAV and prints which channels it processed and what
// changed: the output's peak, the RMS of the difference, whether (or from when on) the input's
// silent tail came out as exact zeros, and any samples that were not finite.
//
// Exit status: 0 done, 1 a file or the bundle could not be read or written, 2 a wrong command line.
#include "ChannelRouting.h"
#include "CommandLineFiles.h"
#include "HostAudioFiles.h"
#include "PluginHostCommandLine.h"
#include "ProcessSummary.h"
#include "QvnHeadlessHost.h"

#include <iostream>

using namespace juce;

namespace
{
// JUCE's VST3 wrapper adds one parameter per MIDI controller and channel.
bool isControllerParameter(const AudioProcessorParameter& parameter)
{
    return parameter.getName(1024).startsWith("MIDI CC ");
}

void describe(QvnHeadlessHost& host)
{
    auto& plugin = host.plugin();
    std::cout << host.formatName() << " \"" << plugin.getName() << "\": " << plugin.getTotalNumInputChannels() << " in, "
              << plugin.getTotalNumOutputChannels() << " out\n";
    int controllerParameters = 0;
    for (auto* parameter : plugin.getParameters())
    {
        if (isControllerParameter(*parameter))
        {
            ++controllerParameters;
            continue;
        }
        std::cout << "  " << parameter->getName(1024) << " (" << parameter->getNumSteps()
                  << " steps): " << host.valueTexts(*parameter).joinIntoString(" | ") << "\n";
    }
    if (controllerParameters > 0)
        std::cout << "  and " << controllerParameters << " MIDI controller parameters of the VST3 wrapper\n";
}

// Empty when every setting names a parameter and one of its value texts; else why not.
String applySettings(QvnHeadlessHost& host, const StringArray& settings)
{
    for (const auto& setting : settings)
    {
        const auto name = setting.upToFirstOccurrenceOf("=", false, false);
        const auto value = setting.fromFirstOccurrenceOf("=", false, false);
        const auto* parameter = host.parameterNamed(name);
        if (parameter == nullptr)
        {
            StringArray names;
            for (auto* candidate : host.plugin().getParameters())
                if (!isControllerParameter(*candidate))
                    names.add(candidate->getName(1024));
            return "the plug-in has no parameter \"" + name + "\"; parameters: " + names.joinIntoString(" | ");
        }
        if (!host.setParameterByText(name, value))
            return "\"" + name + "\" has no value \"" + value + "\"; values: " + host.valueTexts(*parameter).joinIntoString(" | ");
    }
    return {};
}

int process(const PluginHostCommandLine& commandLine)
{
    const auto inputFile = File::getCurrentWorkingDirectory().getChildFile(commandLine.inputPath);
    const auto outputFile = File::getCurrentWorkingDirectory().getChildFile(commandLine.outputPath);
    if (isSameFile(inputFile.getFullPathName().toStdString(), outputFile.getFullPathName().toStdString()))
    {
        std::cerr << "qvn_plugin_host: the output " << outputFile.getFullPathName() << " is the input file; name another output file\n";
        return 2;
    }
    const WavAudio input = readWavFile(inputFile);

    QvnHeadlessHost host(File::getCurrentWorkingDirectory().getChildFile(commandLine.bundle));
    if (const auto problem = applySettings(host, commandLine.settings); problem.isNotEmpty())
    {
        std::cerr << "qvn_plugin_host: " << problem << "\n";
        return 2;
    }

    const ChannelRouting routing(input.audio.getNumChannels(), host.numChannels());
    const auto pluginInput = routing.pluginInput(input.audio);
    auto pluginOutput = pluginInput;
    host.prepare(input.sampleRate, commandLine.blockSize);
    host.process(pluginOutput, commandLine.blockSize, commandLine.bypassed);
    writeWavFile(outputFile, routing.outputFile(input.audio, pluginOutput), input.sampleRate);
    std::cout << routing.description() << ": " << summariseProcessing(pluginInput, pluginOutput, input.sampleRate) << "\n";
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(argv[i]);
    const auto commandLine = parsePluginHostCommandLine(args);
    if (!commandLine)
        return 2;

    ScopedJuceInitialiser_GUI messageManager;
    try
    {
        if (commandLine->command == PluginHostCommandLine::Command::process)
            return process(*commandLine);
        QvnHeadlessHost host(File::getCurrentWorkingDirectory().getChildFile(commandLine->bundle));
        describe(host);
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "qvn_plugin_host: " << error.what() << "\n";
        return 1;
    }
}
