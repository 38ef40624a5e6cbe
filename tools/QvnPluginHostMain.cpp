// qvn_plugin_host: runs a built VST3 or LV2 bundle (run without arguments for the usage). describe and
// process need no display; window shows the plug-in's editor in a window at (0, 0) until the window
// is closed or standard input ends. process writes 32-bit float WAV and prints which channels it processed and what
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

#include <poll.h>
#include <unistd.h>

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

// The plug-in's editor in a window of its own, as a DAW shows it. The loop ends when the window's close
// button is pressed or standard input ends (how a test closes it without a window manager).
class EditorWindow : public DocumentWindow, private Timer
{
public:
    EditorWindow(const String& title, AudioProcessorEditor* editor)
        : DocumentWindow(title, Colours::black, DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar(true);
        setContentOwned(editor, true);
        setTopLeftPosition(0, 0);
        setVisible(true);
        startTimer(50);
    }

    void closeButtonPressed() override { MessageManager::getInstance()->stopDispatchLoop(); }

private:
    // Reads whatever standard input holds without blocking; at its end the window closes.
    void timerCallback() override
    {
        pollfd input { STDIN_FILENO, POLLIN, 0 };
        while (::poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP)) != 0)
        {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            {
                stopTimer();
                closeButtonPressed();
                return;
            }
        }
    }
};

int showWindow(QvnHeadlessHost& host)
{
    auto* editor = host.plugin().createEditorIfNeeded();
    if (editor == nullptr)
    {
        std::cerr << "qvn_plugin_host: the plug-in has no editor\n";
        return 1;
    }
    {
        EditorWindow window(host.plugin().getName() + " (" + host.formatName() + ")", editor);
        MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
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
        if (commandLine->command == PluginHostCommandLine::Command::window)
            return showWindow(host);
        describe(host);
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "qvn_plugin_host: " << error.what() << "\n";
        return 1;
    }
}
