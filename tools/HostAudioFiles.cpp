#include "HostAudioFiles.h"

#include "AudioInputFile.h"
#include "FloatWavWriter.h"
#include "StopSignals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace juce;

InputAudio readInputAudio(const File& file)
{
    AudioInputFile input(file.getFullPathName().toStdString());
    if (input.frames() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error(("cannot read " + file.getFullPathName() + ": too long for this host").toStdString());

    const auto frames = static_cast<int>(input.frames());
    const auto channels = static_cast<std::size_t>(input.channels());
    InputAudio result { AudioBuffer<float>(input.channels(), frames), static_cast<double>(input.sampleRate()), {} };
    constexpr int framesPerRead = 4096;
    std::vector<float> interleaved(static_cast<std::size_t>(framesPerRead) * channels);
    for (int start = 0; start < frames;)
    {
        throwIfStopped();
        const auto got = static_cast<int>(input.readFrames(interleaved.data(), static_cast<std::size_t>(std::min(framesPerRead, frames - start))));
        if (got == 0)
        {
            // Fewer frames than announced, read without an error: the file holds what was read.
            result.audio.setSize(input.channels(), start, true);
            break;
        }
        for (int i = 0; i < got; ++i)
            for (std::size_t c = 0; c < channels; ++c)
                result.audio.setSample(static_cast<int>(c), start + i, interleaved[static_cast<std::size_t>(i) * channels + c]);
        start += got;
    }
    result.warning = input.warning();
    return result;
}

void writeWavFile(const File& file, const AudioBuffer<float>& audio, double sampleRate)
{
    const auto channels = static_cast<std::size_t>(audio.getNumChannels());
    FloatWavWriter writer(file.getFullPathName().toStdString(), static_cast<unsigned>(channels),
                          static_cast<unsigned>(std::lround(sampleRate)), static_cast<std::uint64_t>(audio.getNumSamples()));
    constexpr int framesPerWrite = 4096;
    std::vector<float> interleaved(framesPerWrite * channels);
    for (int start = 0; start < audio.getNumSamples(); start += framesPerWrite)
    {
        throwIfStopped();
        const int frames = std::min(framesPerWrite, audio.getNumSamples() - start);
        for (int i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < channels; ++c)
                interleaved[static_cast<std::size_t>(i) * channels + c] = audio.getSample(static_cast<int>(c), start + i);
        writer.writeFrames(interleaved.data(), static_cast<std::size_t>(frames));
    }
    writer.finish();
}
