#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <ostream>

// The command line of qvn_plugin_host.
struct PluginHostCommandLine
{
    enum class Command
    {
        describe,
        process,
        window,
        usage // --help or -h: print the usage on standard output
    };

    juce::String bundle;
    Command command = Command::describe;
    // process only:
    juce::String inputPath;
    juce::String outputPath;
    int blockSize = 512;
    bool bypassed = false;
    juce::StringArray settings; // "Name=Value text"
};

// Nullopt after printing why (and the usage) to stderr.
std::optional<PluginHostCommandLine> parsePluginHostCommandLine(const juce::StringArray& args);

void printPluginHostUsage(std::ostream& stream);
