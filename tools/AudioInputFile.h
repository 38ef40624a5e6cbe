#pragma once

#include "AudioHeaderFacts.h"
#include "LibsndfileView.h"

#include "base/FileDescriptor.h"

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// An audio file either tool reads, opened after the checks both make, so that both give the same
// reason for the same file. The format is decided by the file's first bytes (AudioHeaderFacts.h)
// before libsndfile parses anything; a file of a rate above what the processor is built for is
// refused before anything is built for it. One thread.
class AudioInputFile
{
public:
    // Throws std::runtime_error "cannot read <path>: <reason>": no such file, a folder, the file is
    // empty, the system's reason it cannot be opened, not a WAV, AIFF or FLAC file, its header is cut
    // short or damaged, no or too many channels, a sample rate of 0 Hz or above the processor's, no
    // audio where its header announces none (a file that ends before the frames it announces is read
    // as cut short), or what libsndfile found wrong. Throws StopRequested where a stop signal arrives
    // while its header is walked.
    explicit AudioInputFile(const std::string& path);

    int channels() const { return info.channels; }
    int sampleRate() const { return info.samplerate; }
    // The frames a WAV or AIFF file holds (libsndfile cuts its data size to the file's end); none for a
    // FLAC file, whose STREAMINFO may announce none (a file written to a pipe), more than it holds or
    // fewer: size nothing by it, read to the end.
    std::optional<std::uint64_t> knownFrames() const;

    // Reads up to count interleaved frames into interleaved, channels() values each; fewer only at the
    // end of the file, or of a FLAC file's frames that can be decoded (a FLAC file cut short or damaged
    // is read up to there, with a warning). Throws std::runtime_error naming the file when libsndfile
    // cannot read a WAV or AIFF file on (its words differ by format and say nothing to a user), or when
    // a FLAC file that announces no frames holds none ("it holds no audio") or none that can be decoded.
    std::size_t readFrames(float* interleaved, std::size_t count);

    // After reading, for a file cut short, "warning: in.wav is cut short: 1000 of the 4800 frames its
    // header announces were read"; for a WAV file whose size field was left at 0, "warning: in.wav's
    // data chunk size is 0: the 4800 frames to the end of the file were read"; for a FLAC file that
    // holds more frames than its STREAMINFO announces, "warning: in.flac's STREAMINFO announces 2400
    // frames: the 4800 frames to the end of the file were read"; for a FLAC file whose decoding stopped
    // before the frames it announces, "warning: in.flac is cut short or damaged: its frames can be
    // decoded only up to frame 4096 of the 4800 its header announces"; empty for a whole file.
    std::string warning() const;

private:
    struct Closer
    {
        void operator()(SNDFILE* file) const { sf_close(file); }
    };

    std::string path;
    FileDescriptor descriptor { -1 }; // the header walk and the view read through it
    SF_INFO info {};
    AudioHeaderFacts facts;
    std::unique_ptr<LibsndfileView> view; // read by file, closed before it
    std::unique_ptr<SNDFILE, Closer> file;
    std::uint64_t framesRead = 0;
    std::optional<std::uint64_t> undecodableFrom; // where a FLAC file's decoding stopped at a frame it could not decode
};
