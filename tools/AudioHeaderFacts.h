#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What an audio file's own header says, read before libsndfile parses anything, so that both tools
// decide the format from the file's first bytes and name the faults libsndfile reports vaguely or
// not at all.
//
// The container is told by its first bytes alone: "RIFF", "RIFX" or "RF64" with "WAVE" at byte 8,
// "FORM" with "AIFF" or "AIFC" at byte 8, "fLaC" at byte 0; any of them also after ID3v2 tags. Its chunks (WAV,
// AIFF) or metadata blocks (FLAC) are then walked up to where the audio begins, and the ones that
// describe the audio are kept, for libsndfile to read the audio through a header of those alone
// (LibsndfileView.h).
enum class AudioContainer
{
    wav,
    aiff,
    flac,
};

// A chunk (or FLAC metadata block) that describes the audio: its four-letter id and its body as stored.
struct DescribingChunk
{
    std::string id; // "fmt ", "fact"; "FVER", "COMM"; "STREAMINFO"
    std::string body;
};

struct AudioHeaderFacts
{
    std::optional<AudioContainer> container; // none: not a WAV, AIFF or FLAC file
    // Why the header cannot be read ("its header is cut short", "its header is damaged: ..."); empty
    // when it can.
    std::string problem;
    std::optional<std::uint32_t> channels; // from the format chunk, COMM chunk or STREAMINFO block
    std::optional<double> sampleRate;      // Hz, likewise
    // The frames the header announces where its audio chunk claims more bytes than the file holds
    // (a copy cut short); a streamed size (0xFFFFFFFF) and a FLAC file announce nothing here.
    std::optional<std::uint64_t> announcedFramesBeyondFile;
    // The total samples a FLAC file's STREAMINFO announces; none where it says 0 (unknown, as a
    // writer to a pipe leaves it). Only reading its frames tells whether it holds them.
    std::optional<std::uint64_t> streamInfoFrames;
    // A FLAC stream's block size (frames per frame), where its STREAMINFO gives every frame but the
    // last the same one, as nearly every encoder does; none for a stream of variable block sizes.
    std::optional<std::uint32_t> flacBlockSize;
    // The size field that says 0 though audio follows it, in words ("data chunk size", "SSND chunk
    // size"): a writer stopped before it wrote the size, and the audio is read to the end of the file.
    std::string emptySizeField;

    std::string form;                              // "RIFF", "RIFX" or "RF64"; "AIFF" or "AIFC"; "fLaC"
    std::vector<DescribingChunk> describingChunks; // in the order a header of them holds them
    std::uint64_t audioOffset = 0;                 // where the audio's bytes begin in the file
    std::uint64_t audioBytes = 0;                  // how many of them there are in the file (a FLAC file's
                                                   // without the APEv2 and ID3v1 tags after them)
};

// Reads the header through the open descriptor (pread: its offset stays where it is). Throws
// StopRequested when a stop signal arrives during the walk.
AudioHeaderFacts readAudioHeaderFacts(int descriptor);

// "WAV", "AIFF" or "FLAC".
const char* containerName(AudioContainer container);
