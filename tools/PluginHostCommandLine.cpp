/*
 * Turns the program's arguments into a PluginHostCommandLine, or into a message on stderr and
 * nullopt. The checks run from left to right: a request for help first, then the command, then for
 * process the two paths and the options after them, and the first problem found ends the parse.
 * The bundle is not opened here, so a setting is checked for its form only; whether its parameter
 * and value exist can be told once the plug-in is loaded.
 */
#include "PluginHostCommandLine.h"

#include "AudioInputFormats.h"
#include "CommandLineFiles.h"

#include <iostream>

using namespace juce;

namespace
{
// The range check, the usage text and the error message all take the limit from here, so they
// cannot disagree.
constexpr int maxBlockSize = 65536;

// Returns nullopt so that a failing check can report and leave the parser in one statement: return
// usage("..."). Without a problem it prints the usage alone.
std::nullopt_t usage(const String& problem = {})
{
    if (problem.isNotEmpty())
        std::cerr << "qvn_plugin_host: " << problem << "\n";
    printPluginHostUsage(std::cerr);
    return std::nullopt;
}

std::optional<int> parseBlockSize(const String& text)
{
    // Nine digits make at most 999999999, which fits an int, so the conversion below cannot
    // overflow. Signs, spaces and decimal points are refused here; "0" and "70000" pass and fail
    // the range check instead.
    if (text.isEmpty() || text.length() > 9 || !text.containsOnly("0123456789"))
        return std::nullopt;
    const int value = text.getIntValue();
    if (value < 1 || value > maxBlockSize)
        return std::nullopt;
    return value;
}
} // namespace

void printPluginHostUsage(std::ostream& stream)
{
    stream << "usage: qvn_plugin_host <bundle.vst3|bundle.lv2> describe\n"
              "       qvn_plugin_host <bundle.vst3|bundle.lv2> window\n"
              "       qvn_plugin_host <bundle.vst3|bundle.lv2> process <in> <out.wav> [--block N] [--bypass]\n"
              "                       [--set \"Name=Value\"]...\n"
              "  in         a "
           << readableAudioFormats << " file\n"
           << readableAudioDetails("             ")
           << "  --block N  samples per block, 1 to "
           << maxBlockSize
           << " (default 512)\n"
              "  --bypass   the host bypasses the plug-in (as --set \"Bypass=On\" does)\n"
              "  --set      a parameter by name and value, as describe lists them: --set \"Bit Depth=16 Bit\";\n"
              "             a name in any case when only one parameter has it, a value in any case, a bit depth\n"
              "             also without \" Bit\" (\"bit depth=16\"), or the value's index from 0 as #N\n"
              "             (\"Bit Depth=#2\"; a bare number is a bit depth's word length, another choice's index);\n"
              "             for a continuous parameter, a number as the plug-in shows it\n"
              "  out.wav    32-bit float WAV, under any name but another audio format's (out.flac, out.raw);\n"
              "             a file is replaced only when the run succeeds; a pipe, or - or /dev/stdout (standard\n"
              "             output), is written directly\n"
              "window needs an X display ($DISPLAY); describe and process never open one. window shows the editor\n"
              "until its window is closed, its standard input ends or a stop signal (Ctrl-C) arrives.\n";
}

std::optional<PluginHostCommandLine> parsePluginHostCommandLine(const StringArray& args)
{
    PluginHostCommandLine commandLine;
    // Looked for among all arguments and before their number is checked, so a lone --help works
    // and one after a complete process command still prints the usage instead of starting a run.
    if (args.contains("--help") || args.contains("-h"))
    {
        commandLine.command = PluginHostCommandLine::Command::usage;
        return commandLine;
    }
    if (args.size() < 2)
        return usage();
    commandLine.bundle = args[0];
    if (args[1] == "describe")
    {
        if (args.size() > 2)
            return usage("describe takes no further arguments, not \"" + args[2] + "\"");
        commandLine.command = PluginHostCommandLine::Command::describe;
        return commandLine;
    }
    if (args[1] == "window")
    {
        if (args.size() > 2)
            return usage("window takes no further arguments, not \"" + args[2] + "\"");
        commandLine.command = PluginHostCommandLine::Command::window;
        return commandLine;
    }
    if (args[1] != "process")
        return usage("unknown command \"" + args[1] + "\"");
    // Four arguments are the least for process: bundle, command, input and output. The reads of
    // args[2] and args[3] below rely on this check.
    if (args.size() < 4)
        return usage("process needs an input file and an output WAV file");
    commandLine.command = PluginHostCommandLine::Command::process;
    commandLine.inputPath = args[2];
    commandLine.outputPath = args[3];
    // Read as a path, an empty name would name the working folder.
    if (commandLine.inputPath.isEmpty())
        return usage("the input file's name is empty");
    if (commandLine.outputPath.isEmpty())
        return usage("the output file's name is empty");
    commandLine.outputPath = outputPathNamed(commandLine.outputPath.toStdString()).string();
    // Options start after the four fixed arguments and may come in any order. A repeated --block
    // overrides the earlier one, while repeated --set options are collected in the order given.
    for (int i = 4; i < args.size(); ++i)
    {
        const String& option = args[i];
        const bool hasValue = i + 1 < args.size();
        if (option == "--bypass")
            commandLine.bypassed = true;
        else if (option == "--block")
        {
            // A missing value and an unusable one both end up as nullopt; hasValue then decides
            // whether the message can quote the argument, as args[i + 1] exists only in the second
            // case.
            const auto blockSize = hasValue ? parseBlockSize(args[i + 1]) : std::nullopt;
            if (!blockSize)
                return usage("--block needs a whole number from 1 to " + String(maxBlockSize) + (hasValue ? ", not \"" + args[i + 1] + "\"" : String()));
            commandLine.blockSize = *blockSize;
            // Steps over the number, which the next round would otherwise report as an unknown
            // option.
            ++i;
        }
        else if (option == "--set")
        {
            // Only the presence of "=" is required, so "Name=" with an empty value passes and is
            // judged later against the parameter's values.
            if (!hasValue || !args[i + 1].containsChar('='))
                return usage("--set needs \"Name=Value\"" + (hasValue ? ", not \"" + args[i + 1] + "\"" : String()));
            commandLine.settings.add(args[++i]);
        }
        else
            return usage("unknown option \"" + option + "\"");
    }
    return commandLine;
}
