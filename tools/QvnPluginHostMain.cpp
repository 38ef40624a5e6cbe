// qvn_plugin_host: runs a built VST3 or LV2 bundle (--help prints the usage). describe and process
// never open a display; window shows the plug-in's editor in a window at (0, 0) until the window is
// closed, standard input ends or a stop signal arrives. process writes 32-bit float WAV and prints which channels it processed and what
// changed: the output's peak, the RMS of the difference, whether (or from when on) the input's
// silent tail came out as exact zeros, and any samples that were not finite.
//
// process reads, processes and writes the file piece by piece, so that it holds the same memory for a
// file of any length.
//
// Exit status: 0 done, 1 a file, the bundle or the display could not be read, written or opened (or
// memory ran out), 2 a wrong command line, 128 + the signal's number after SIGINT, SIGTERM or SIGHUP.
// process's output is renamed into place as its last step: a stop before that leaves an existing
// output as it was and ends with 128 + the signal; after it, the run is done and ends with 0.
#include "AudioInputFile.h"
#include "ChannelRouting.h"
#include "CommandLineFiles.h"
#include "FileSizeLimit.h"
#include "FloatWavWriter.h"
#include "HostDisplay.h"
#include "Lv2ViewSizeFollower.h"
#include "PluginHostCommandLine.h"
#include "ParameterNames.h"
#include "PluginFileStream.h"
#include "ProcessSummary.h"
#include "QvnHeadlessHost.h"
#include "StandardDescriptors.h"
#include "StopSignals.h"

#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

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
        const auto texts = host.valueTexts(*parameter);
        std::cout << "  " << parameter->getName(1024) << " (" << parameter->getNumSteps() << " steps): "
                  << (QvnHeadlessHost::isListed(*parameter) ? texts.joinIntoString(" | ") : texts[0] + " to " + texts[1])
                  << "\n";
    }
    if (controllerParameters > 0)
        std::cout << "  and " << controllerParameters << " MIDI controller parameters of the VST3 wrapper\n";
}

// Empty when every setting names a parameter and one of its values; else why not. A setting of the
// plug-in's bypass parameter sets the host's bypass, as --bypass does: the host drives that
// parameter before every block.
String applySettings(QvnHeadlessHost& host, const StringArray& settings, bool& bypassed)
{
    const bool bypassOption = bypassed;
    for (const auto& setting : settings)
    {
        throwIfStopped();
        const auto name = setting.upToFirstOccurrenceOf("=", false, false);
        const auto value = setting.fromFirstOccurrenceOf("=", false, false);
        const auto& parameters = host.plugin().getParameters();
        std::vector<std::string> names;
        for (auto* candidate : parameters)
            names.push_back(candidate->getName(1024).toStdString());
        const auto named = parametersNamed(names, name.toStdString());
        if (named.empty())
        {
            StringArray listed;
            for (auto* candidate : parameters)
                if (!isControllerParameter(*candidate))
                    listed.add(candidate->getName(1024));
            return "the plug-in has no parameter \"" + name + "\"; parameters: " + listed.joinIntoString(" | ");
        }
        if (named.size() > 1)
            return "\"" + name + "\" names more than one parameter: "
                   + String(candidateNames(names, named)) + "; write it as one of them";
        auto* parameter = parameters[static_cast<int>(named.front())];
        const auto normalised = host.valueForText(*parameter, value);
        if (!normalised)
            return "\"" + parameter->getName(1024) + "\" has no value \"" + value + "\"; values: " + host.allowedValues(*parameter);
        if (parameter != host.plugin().getBypassParameter())
        {
            parameter->setValueNotifyingHost(*normalised);
            continue;
        }
        bypassed = *normalised >= 0.5f;
        if (bypassOption && !bypassed)
            return "--set \"" + setting + "\" turns off the bypass that --bypass turns on; give one of them";
    }
    return {};
}

// The plug-in's editor in a window of its own, as a DAW shows it. The loop ends when the window's close
// button is pressed, standard input ends (how a test closes it without a window manager) or a stop
// signal arrives.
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
    // Reads standard input without blocking; at its end, or after a stop signal, the window closes.
    void timerCallback() override
    {
        if (stopSignal() != 0)
        {
            stopTimer();
            closeButtonPressed();
            return;
        }
        // One read a tick: an input that never runs dry (yes | ..., < /dev/zero) must not keep the
        // message thread from its events and from the stop signal.
        pollfd input { STDIN_FILENO, POLLIN, 0 };
        if (::poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP)) != 0)
        {
            char buffer[4096];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            {
                // Run from a script, standard input is often /dev/null: the window would vanish unexplained.
                std::cerr << "qvn_plugin_host: standard input ended, so the window closes (a script keeps it open "
                             "with an input that stays open: sleep 60 | qvn_plugin_host ... window)\n";
                stopTimer();
                closeButtonPressed();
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
        std::optional<Lv2ViewSizeFollower> lv2View;
        if (host.formatName() == "LV2")
            lv2View.emplace(*editor);
        MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
}

// Exit status 0 once the output is in place, whenever a stop signal arrives after that; before it a
// stop leaves an existing output as it was (StopRequested).
int process(const PluginHostCommandLine& commandLine)
{
    const auto inputFile = File::getCurrentWorkingDirectory().getChildFile(commandLine.inputPath);
    const auto outputFile = File::getCurrentWorkingDirectory().getChildFile(commandLine.outputPath);
    if (isSameFile(inputFile.getFullPathName().toStdString(), outputFile.getFullPathName().toStdString()))
    {
        std::cerr << "qvn_plugin_host: the output " << outputFile.getFullPathName() << " is the input file; name another output file\n";
        return 2;
    }
    if (const auto problem = outputProblem(commandLine.outputPath.toStdString()); !problem.empty())
    {
        std::cerr << "qvn_plugin_host: " << problem << "\n";
        return 2;
    }
    AudioInputFile input(inputFile.getFullPathName().toStdString());

    QvnHeadlessHost host(File::getCurrentWorkingDirectory().getChildFile(commandLine.bundle));
    throwIfStopped();
    bool bypassed = commandLine.bypassed;
    if (const auto problem = applySettings(host, commandLine.settings, bypassed); problem.isNotEmpty())
    {
        std::cerr << "qvn_plugin_host: " << problem << "\n";
        return 2;
    }

    const ChannelRouting routing(input.channels(), host.numChannels());
    host.prepare(input.sampleRate(), commandLine.blockSize);
    // Its destructor removes the temporary of a run that fails or stops before finish().
    FloatWavWriter output(outputFile.getFullPathName().toStdString(), static_cast<unsigned>(routing.outputChannels()),
                          static_cast<unsigned>(input.sampleRate()), input.knownFrames());
    const ProcessSummary summary = streamThroughPlugin(input, host, routing, output, commandLine.blockSize, bypassed);
    if (const auto warning = input.warning(); !warning.empty())
        std::cerr << "qvn_plugin_host: " << warning << "\n";
    output.finish();
    // Written into the output itself, the summary would corrupt the WAV data.
    (writesToStandardOutput(outputFile.getFullPathName().toStdString()) ? std::cerr : std::cout)
        << routing.description() << ": " << summary.text(input.sampleRate()) << "\n";
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    openClosedStandardDescriptors();
    StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(String::fromUTF8(argv[i]));
    const auto commandLine = parsePluginHostCommandLine(args);
    if (!commandLine)
        return 2;
    if (commandLine->command == PluginHostCommandLine::Command::usage)
    {
        printPluginHostUsage(std::cout);
        return 0;
    }
    if (commandLine->command != PluginHostCommandLine::Command::window)
        hideDisplayFromPlugins();
    else if (const auto problem = prepareDisplayForWindows(); !problem.empty())
    {
        std::cerr << "qvn_plugin_host: " << problem << "\n";
        return 1;
    }
    catchStopSignals();
    letWritesPastTheFileSizeLimitFail();

    ScopedJuceInitialiser_GUI messageManager;
    try
    {
        if (commandLine->command == PluginHostCommandLine::Command::process)
            return process(*commandLine);
        int status = 0;
        QvnHeadlessHost host(File::getCurrentWorkingDirectory().getChildFile(commandLine->bundle));
        throwIfStopped();
        if (commandLine->command == PluginHostCommandLine::Command::window)
            status = showWindow(host);
        else
            describe(host);
        return stopSignal() != 0 ? 128 + stopSignal() : status;
    }
    catch (const StopRequested&)
    {
        return 128 + stopSignal();
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "qvn_plugin_host: not enough memory: the system refused the memory the plug-in or the host asked for\n";
        return 1;
    }
    catch (const std::exception& error)
    {
        std::cerr << "qvn_plugin_host: " << error.what() << "\n";
        return 1;
    }
    catch (...)
    {
        std::cerr << "qvn_plugin_host: the plug-in or the host failed with an exception that says nothing of its cause\n";
        return 1;
    }
}
