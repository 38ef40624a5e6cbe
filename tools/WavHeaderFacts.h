#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What a RIFF WAV file's own header says, for the faults libsndfile reports vaguely or not at
// all: a format chunk with no channels or no sample rate, and a data chunk that announces more
// bytes than the file holds (a copy cut short). RF64 and streamed files (data size 0xFFFFFFFF)
// announce nothing here.
struct WavHeaderFacts
{
    std::string formatProblem; // "it has 0 channels", "its sample rate is 0 Hz", or empty
    std::optional<std::uint64_t> announcedFramesBeyondFile;
};

WavHeaderFacts readWavHeaderFacts(const std::filesystem::path& path);

// The warning for a file cut short, empty when it is whole:
// "warning: in.wav is cut short: 1000 of the 4800 frames its header announces were read".
std::string cutShortWarning(const std::string& name, const WavHeaderFacts& facts, std::uint64_t framesRead);
