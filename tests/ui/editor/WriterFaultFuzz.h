#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace juce
{
class TKQAudioProcessor;
}

// Saves of a store, each under one fault of the writer's system calls drawn at random (a step failing with
// an error, a disk that fills after some bytes, writes that take a few bytes at a time or claim more than
// they took). Whatever the fault, the file on disk is byte for byte the old text or the new one (the new one
// whenever the save reports success) and nothing is left beside it.
struct WriterFaultSaver
{
    std::string name;
    // Runs round number `round`; false when a check failed, with why.
    std::function<bool(int round, std::string& why)> run;
};

// The user preset file, saved into as the Save form does.
WriterFaultSaver presetSaver(juce::TKQAudioProcessor& processor);

// The maker-wide preference file, synchronized after a preference is set; a save that fails keeps the
// value for the next synchronize, which then writes it. Each round runs in a configuration folder of its
// own under folder.
WriterFaultSaver preferenceSaver(const std::filesystem::path& folder);
