#pragma once

#include <filesystem>
#include <string>

// A fresh folder holding the input files of the command-line tests, removed afterwards:
//   stereo.wav, mono.wav, six.wav  float WAV, 0.1 s at 48 kHz: a sine, then exact silence
//   nan.wav                        stereo.wav with a few NaN and infinite samples
//   double.wav                     stereo.wav as 64-bit float
//   stereo.aiff, stereo.flac       stereo.wav as float AIFF and as 24-bit FLAC
//   stereo.au                      stereo.wav as a Sun/NeXT audio file, a format libsndfile reads
//                                  and the tools refuse
//   cut-short.flac                 the first half of stereo.flac's bytes
//   truncated.aiff                 the first 20 bytes of stereo.aiff
//   no-samples.wav                 a valid header without samples
//   truncated.wav                  the first 20 bytes of stereo.wav
//   zero-channels.wav, zero-rate.wav   stereo.wav with 0 channels or 0 Hz in its header
//   cut-short.wav                  stereo.wav whose header announces twice the frames it holds
//   text.wav                       a line of text
//   empty.wav                      no bytes at all
//   folder.wav/, folder.lv2/, folder.vst3/   empty folders
class ToolTestFiles
{
public:
    ToolTestFiles();
    ~ToolTestFiles();

    ToolTestFiles(const ToolTestFiles&) = delete;
    ToolTestFiles& operator=(const ToolTestFiles&) = delete;

    const std::filesystem::path& folder() const { return path; }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

private:
    std::filesystem::path path;
};
