#pragma once

#include "ToolRun.h"
#include "ToolTestFiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// One row of a command-line table: the arguments (run in the folder of ToolTestFiles, which
// writes to out.wav there), the exit status, fragments each output stream must hold ("" for
// any), and the channels of the out.wav left behind (0: none may be left).
struct ToolCase
{
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;
    const char* stdoutFragment;
    const char* stderrFragment;
    int outputChannels;
};

inline void PrintTo(const ToolCase& row, std::ostream* stream)
{
    *stream << row.name;
}

// Checks what the tool did against the row; a failing tool (status 1) says why in one line.
void expectToolCase(const ToolCase& row, const ToolResult& result, const ToolTestFiles& files);

// Fails for every hidden entry in the folder: what a tool leaves behind (its temporary files) is hidden.
void expectNoHiddenEntries(const std::filesystem::path& folder);

// A WAV file read back through JUCE's reader, nullopt when it does not read.
std::optional<juce::AudioBuffer<float>> readBack(const std::filesystem::path& file);
