#include "PluginFileStream.h"

#include "AudioInputFile.h"
#include "FloatWavWriter.h"
#include "QvnHeadlessHost.h"
#include "StopSignals.h"

#include <cstddef>
#include <vector>

using namespace juce;

ProcessSummary streamThroughPlugin(AudioInputFile& input, QvnHeadlessHost& host, const ChannelRouting& routing,
                                   FloatWavWriter& output, int blockSize, bool bypassed)
{
    // Whole blocks per piece, so that the blocks fall where they would over the whole file.
    constexpr int leastPieceFrames = 4096;
    const int pieceFrames = blockSize * ((leastPieceFrames + blockSize - 1) / blockSize);
    const auto fileChannels = static_cast<std::size_t>(input.channels());
    std::vector<float> fileFrames(static_cast<std::size_t>(pieceFrames) * fileChannels);
    std::vector<float> outputFrames(static_cast<std::size_t>(pieceFrames) * static_cast<std::size_t>(routing.outputChannels()));
    AudioBuffer<float> pluginInput(host.numChannels(), pieceFrames);
    AudioBuffer<float> processed(host.numChannels(), pieceFrames);

    ProcessSummary summary;
    for (;;)
    {
        throwIfStopped();
        const auto frames = static_cast<int>(input.readFrames(fileFrames.data(), static_cast<std::size_t>(pieceFrames)));
        if (frames == 0)
            break;
        routing.toPlugin(fileFrames.data(), frames, pluginInput);
        for (int channel = 0; channel < processed.getNumChannels(); ++channel)
            processed.copyFrom(channel, 0, pluginInput, channel, 0, frames);
        AudioBuffer<float> piece(processed.getArrayOfWritePointers(), processed.getNumChannels(), frames);
        host.process(piece, blockSize, bypassed, [](int) { throwIfStopped(); });
        summary.add(pluginInput, processed, frames);
        routing.toOutput(fileFrames.data(), processed, frames, outputFrames.data());
        output.writeFrames(outputFrames.data(), static_cast<std::size_t>(frames));
    }
    return summary;
}
