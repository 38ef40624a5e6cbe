#include "HostAudioFiles.h"

#include "CommandLineFiles.h"
#include "FloatWavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace juce;

namespace
{
std::runtime_error cannotRead(const File& file, const String& problem)
{
    return std::runtime_error(("cannot read " + file.getFullPathName() + ": " + problem).toStdString());
}
} // namespace

WavAudio readWavFile(const File& file)
{
    if (const auto problem = inputFileProblem(file.getFullPathName().toStdString()); !problem.empty())
        throw cannotRead(file, problem);
    auto stream = file.createInputStream();
    if (stream == nullptr)
        throw cannotRead(file, "cannot open the file");
    WavAudioFormat wav;
    std::unique_ptr<AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
    if (reader == nullptr)
        throw cannotRead(file, "not a WAV file");
    if (reader->numChannels == 0 || reader->lengthInSamples <= 0)
        throw cannotRead(file, "it holds no audio");
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        throw cannotRead(file, "too long for this host");
    if (!(reader->sampleRate > 0.0))
        throw cannotRead(file, "no valid sample rate");
    WavAudio result { AudioBuffer<float>(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples)),
                      reader->sampleRate };
    if (!reader->read(&result.audio, 0, result.audio.getNumSamples(), 0, true, true))
        throw cannotRead(file, "reading the samples failed");
    return result;
}

void writeWavFile(const File& file, const AudioBuffer<float>& audio, double sampleRate)
{
    const auto channels = static_cast<std::size_t>(audio.getNumChannels());
    FloatWavWriter writer(file.getFullPathName().toStdString(), static_cast<unsigned>(channels),
                          static_cast<unsigned>(std::lround(sampleRate)));
    try
    {
        constexpr int framesPerWrite = 4096;
        std::vector<float> interleaved(framesPerWrite * channels);
        for (int start = 0; start < audio.getNumSamples(); start += framesPerWrite)
        {
            const int frames = std::min(framesPerWrite, audio.getNumSamples() - start);
            for (int i = 0; i < frames; ++i)
                for (std::size_t c = 0; c < channels; ++c)
                    interleaved[static_cast<std::size_t>(i) * channels + c] = audio.getSample(static_cast<int>(c), start + i);
            writer.writeFrames(interleaved.data(), static_cast<std::size_t>(frames));
        }
        writer.finish();
    }
    catch (const std::exception&)
    {
        // A partly written file is no result.
        file.deleteFile();
        throw;
    }
}
