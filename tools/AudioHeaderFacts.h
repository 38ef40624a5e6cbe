#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What an audio file's own header says, read before libsndfile parses anything, so that both tools
// decide the format from the file's first bytes and name the faults libsndfile reports vaguely or
// not at all.
//
// The container is told by its first bytes alone: "RIFF", "RIFX" or "RF64" with "WAVE" at byte 8,
// "FORM" with "AIFF" or "AIFC" at byte 8, "fLaC" at byte 0. Its chunks (WAV, AIFF) or metadata
// blocks (FLAC) are then walked up to where the audio begins.
enum class AudioContainer
{
    wav,
    aiff,
    flac,
};

struct AudioHeaderFacts
{
    std::optional<AudioContainer> container; // none: not a WAV, AIFF or FLAC file
    bool headerCutShort = false;             // the file ends before the audio begins
    std::optional<std::uint32_t> channels;   // from the format chunk, COMM chunk or STREAMINFO block
    std::optional<double> sampleRate;        // Hz, likewise
    // The frames the header announces where its audio chunk claims more bytes than the file holds
    // (a copy cut short); a WAV's streamed size (0xFFFFFFFF) and a FLAC file announce nothing here.
    std::optional<std::uint64_t> announcedFramesBeyondFile;
};

// Reads the header through the open descriptor (pread: its offset stays where it is).
AudioHeaderFacts readAudioHeaderFacts(int descriptor);

// "WAV", "AIFF" or "FLAC".
const char* containerName(AudioContainer container);
