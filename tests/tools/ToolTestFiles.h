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
//   cut-in-header.wav              the first 54 bytes of stereo.wav: it ends inside the data chunk's header
//   many-channels.wav, channels-1025.wav   stereo.wav with 20,000 or 1,025 channels in its header
//   rate-100mhz.wav, rate-384khz.wav, rate-384001.wav   stereo.wav's samples at 100 MHz, 384 kHz, 384,001 Hz
//   rate-100mhz.aiff               a 16-bit AIFF file at 100 MHz
//   stereo16.aiff, stereo.rf64     stereo.wav as 16-bit AIFF and as float RF64
//   big-endian.wav                 stereo.wav as 24-bit RIFX (a big-endian WAV file)
//   cut-short.aifc, cut-short16.aiff, cut-short.rf64   stereo.aiff (AIFF-C), stereo16.aiff and stereo.rf64
//                                  whose headers announce twice the frames they hold
//   cut-in-header.flac             the first 20 bytes of stereo.flac: it ends inside its STREAMINFO block
//   flac-named.wav                 stereo.flac's bytes under a WAV name
//   text.wav                       a line of text
//   empty.wav                      no bytes at all
//   folder.wav/, folder.lv2/, folder.vst3/   empty folders
//   no-count.flac                  stereo.flac as a writer to a pipe leaves it: its STREAMINFO without
//                                  total samples, frame sizes or MD5 signature
//   no-count-empty.flac            no-count.flac's STREAMINFO alone: no count and no audio
//   header-only.flac               stereo.flac's STREAMINFO alone: 4800 frames announced, none held
//   header-only-8ch.flac           the same announcing 2^31 - 1 frames of 8 channels
//   cut-short-count.flac           stereo.flac whose STREAMINFO announces twice the frames it holds
//   short-count.flac               stereo.flac whose STREAMINFO announces half the frames it holds
//   header-only.wav, header-only.aiff   stereo.wav's and stereo16.aiff's headers alone: 4800 frames
//                                  announced, none held
//   rate-1e300.aiff                stereo16.aiff at 1e300 Hz
//   id3v1.flac, apev2.flac, apev2-id3v1.flac   stereo.flac followed by an ID3v1 tag, an APEv2 tag
//                                  (with its header), or both, as tag editors append them
//   apev2-footer-only.flac         stereo.flac followed by an APEv2 tag without its header
//   apev2-oversized.flac           the same whose footer gives the tag a size of 1 GiB
//   id3v2.wav, id3v2.aiff          stereo.wav and stereo.aiff behind an ID3v2 tag
//   id3v2-past-the-end.wav         stereo.wav behind an ID3v2 tag header whose size passes the file's end
//   cut-by-1.flac, cut-by-10.flac   stereo.flac without its last byte, or its last 10 (of the last
//                                  frame's 18)
//   no-count-cut-by-1.flac         no-count.flac without its last byte
//   damaged-end.flac               stereo.flac with one byte of its last frame changed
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
