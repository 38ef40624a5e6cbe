/*
 * Moves whole audio files between disk and a JUCE buffer that holds each channel apart. Reading
 * pulls interleaved pieces of up to 4096 frames, spreads them over the channels and trims the
 * buffer to what came; writing interleaves pieces the same way and closes with finish(). Both
 * loops look for a stop signal before each piece.
 */
#include "HostAudioFiles.h"

#include "AudioInputFile.h"
#include "FloatWavWriter.h"
#include "StopSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace juce;

InputAudio readInputAudio(const File& file)
{
    const auto tooLong = [&file] { return std::runtime_error(("cannot read " + file.getFullPathName() + ": too long for this host").toStdString()); };
    AudioInputFile input(file.getFullPathName().toStdString());
    constexpr auto mostFrames = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    const std::optional<std::uint64_t> knownFrames = input.knownFrames();
    // An AudioBuffer counts its samples in int, so a larger announced count is refused before the
    // cast below could change it.
    if (knownFrames && *knownFrames > mostFrames)
        throw tooLong();

    // Sized by what is read: a FLAC file's header may announce any count, or none.
    const auto channels = static_cast<std::size_t>(input.channels());
    InputAudio result { AudioBuffer<float>(input.channels(), static_cast<int>(knownFrames.value_or(0))), static_cast<double>(input.sampleRate()), {} };
    constexpr int framesPerRead = 4096;
    std::vector<float> interleaved(static_cast<std::size_t>(framesPerRead) * channels);
    int frames = 0;
    for (;;)
    {
        throwIfStopped();
        const auto got = static_cast<int>(input.readFrames(interleaved.data(), framesPerRead));
        if (got == 0)
            break;
        // Compared by subtraction, since frames + got could itself overflow int.
        if (frames > std::numeric_limits<int>::max() - got)
            throw tooLong();
        // With no announced count and full reads, the first 4096 frames grow the buffer from 0 to
        // 8192, and the third read grows it to 24576.
        if (frames + got > result.audio.getNumSamples())
        {
            // Twice the frames at each step: each frame is copied once on average.
            const int grown = static_cast<int>(std::min<std::int64_t>(2 * std::int64_t { frames + got }, std::numeric_limits<int>::max()));
            result.audio.setSize(input.channels(), grown, true);
        }
        for (int i = 0; i < got; ++i)
            for (std::size_t c = 0; c < channels; ++c)
                result.audio.setSample(static_cast<int>(c), frames + i, interleaved[static_cast<std::size_t>(i) * channels + c]);
        frames += got;
    }
    // The audio ends at the last frame read; the buffer keeps its memory rather than copy it.
    result.audio.setSize(input.channels(), frames, true, false, true);
    result.warning = input.warning();
    return result;
}

void writeWavFile(const File& file, const AudioBuffer<float>& audio, double sampleRate)
{
    const auto channels = static_cast<std::size_t>(audio.getNumChannels());
    // The writer gets a whole-number rate and the total frame count before any audio; the loop
    // below delivers exactly that many frames.
    FloatWavWriter writer(file.getFullPathName().toStdString(), static_cast<unsigned>(channels),
                          static_cast<unsigned>(std::lround(sampleRate)), static_cast<std::uint64_t>(audio.getNumSamples()));
    constexpr int framesPerWrite = 4096;
    std::vector<float> interleaved(framesPerWrite * channels);
    for (int start = 0; start < audio.getNumSamples(); start += framesPerWrite)
    {
        throwIfStopped();
        // The last piece may be short: 10000 frames go out as 4096, 4096 and 1808.
        const int frames = std::min(framesPerWrite, audio.getNumSamples() - start);
        for (int i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < channels; ++c)
                interleaved[static_cast<std::size_t>(i) * channels + c] = audio.getSample(static_cast<int>(c), start + i);
        writer.writeFrames(interleaved.data(), static_cast<std::size_t>(frames));
    }
    // Reached only once every piece is written; an exception or a stop leaves before it.
    writer.finish();
}
