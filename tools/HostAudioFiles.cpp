#include "HostAudioFiles.h"

#include "AudioInputFormats.h"
#include "CommandLineFiles.h"
#include "FloatWavWriter.h"
#include "StopSignals.h"
#include "WavHeaderFacts.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace juce;

namespace
{
struct FileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};

std::runtime_error cannotRead(const File& file, const String& problem)
{
    return std::runtime_error(("cannot read " + file.getFullPathName() + ": " + problem).toStdString());
}
} // namespace

InputAudio readInputAudio(const File& file)
{
    const auto path = file.getFullPathName().toStdString();
    if (const auto problem = inputFileProblem(path); !problem.empty())
        throw cannotRead(file, problem);
    const WavHeaderFacts facts = readWavHeaderFacts(path);
    if (!facts.formatProblem.empty())
        throw cannotRead(file, facts.formatProblem);
    SF_INFO info {};
    const std::unique_ptr<SNDFILE, FileCloser> input(sf_open(path.c_str(), SFM_READ, &info));
    if (input == nullptr)
        throw cannotRead(file, String("not a ") + readableAudioFormats + " file");
    if (const auto problem = audioFormatProblem(info); !problem.empty())
        throw cannotRead(file, problem);
    if (info.channels <= 0 || info.frames <= 0)
        throw cannotRead(file, "it holds no audio");
    if (info.frames > std::numeric_limits<int>::max())
        throw cannotRead(file, "too long for this host");
    if (info.samplerate <= 0)
        throw cannotRead(file, "no valid sample rate");

    const auto frames = static_cast<int>(info.frames);
    InputAudio result { AudioBuffer<float>(info.channels, frames), static_cast<double>(info.samplerate),
                      cutShortWarning(file.getFullPathName().toStdString(), facts, static_cast<std::uint64_t>(frames)) };
    constexpr int framesPerRead = 4096;
    std::vector<float> interleaved(static_cast<std::size_t>(framesPerRead) * static_cast<std::size_t>(info.channels));
    for (int start = 0; start < frames; start += framesPerRead)
    {
        throwIfStopped();
        const int wanted = std::min(framesPerRead, frames - start);
        if (sf_readf_float(input.get(), interleaved.data(), wanted) != wanted)
            throw cannotRead(file, "reading the samples failed");
        for (int i = 0; i < wanted; ++i)
            for (int c = 0; c < info.channels; ++c)
                result.audio.setSample(c, start + i, interleaved[static_cast<std::size_t>(i * info.channels + c)]);
    }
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
