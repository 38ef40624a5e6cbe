#include "PluginFileStream.h"

#include "AudioInputFile.h"
#include "FloatWavWriter.h"
#include "QvnHeadlessHost.h"
#include "StopSignals.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace juce;

namespace
{
// The buffers of one piece, as large as the frames of the pieces read so far need: a file shorter than
// a piece takes no more than itself.
class PieceBuffers
{
public:
    PieceBuffers(int fileChannels_, int pluginChannels_, int outputChannels_)
        : fileChannels(fileChannels_), pluginChannels(pluginChannels_), outputChannels(outputChannels_)
    {
    }

    int capacity() const { return frames; }

    void growTo(int capacity)
    {
        frames = capacity;
        fileFrames.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(fileChannels));
        outputFrames.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(outputChannels));
        pluginInput.setSize(pluginChannels, frames);
        processed.setSize(pluginChannels, frames);
    }

    std::vector<float> fileFrames;
    std::vector<float> outputFrames;
    AudioBuffer<float> pluginInput;
    AudioBuffer<float> processed;

private:
    int fileChannels;
    int pluginChannels;
    int outputChannels;
    int frames = 0;
};
} // namespace

ProcessSummary streamThroughPlugin(AudioInputFile& input, QvnHeadlessHost& host, const ChannelRouting& routing,
                                   FloatWavWriter& output, int blockSize, bool bypassed)
{
    // Whole blocks per piece, so that the blocks fall where they would over the whole file.
    constexpr int leastPieceFrames = 4096;
    const int pieceFrames = blockSize * ((leastPieceFrames + blockSize - 1) / blockSize);
    // One frame past those announced shows at the first read whether the file holds more.
    const auto announced = input.knownFrames();
    const int firstCapacity = static_cast<int>(std::min<std::uint64_t>(pieceFrames, announced ? *announced + 1 : leastPieceFrames));
    PieceBuffers buffers(input.channels(), host.numChannels(), routing.outputChannels());
    buffers.growTo(firstCapacity);

    ProcessSummary summary;
    for (bool ended = false; !ended;)
    {
        // A piece is whole but at the end of the file: readFrames gives fewer frames only there.
        int frames = 0;
        while (frames < pieceFrames)
        {
            throwIfStopped();
            if (frames == buffers.capacity())
                buffers.growTo(std::min(pieceFrames, 2 * buffers.capacity()));
            const auto wanted = static_cast<std::size_t>(buffers.capacity() - frames);
            const auto got = input.readFrames(buffers.fileFrames.data() + static_cast<std::size_t>(frames) * static_cast<std::size_t>(input.channels()), wanted);
            frames += static_cast<int>(got);
            if (got < wanted)
            {
                ended = true;
                break;
            }
        }
        if (frames == 0)
            break;
        routing.toPlugin(buffers.fileFrames.data(), frames, buffers.pluginInput);
        for (int channel = 0; channel < buffers.processed.getNumChannels(); ++channel)
            buffers.processed.copyFrom(channel, 0, buffers.pluginInput, channel, 0, frames);
        AudioBuffer<float> piece(buffers.processed.getArrayOfWritePointers(), buffers.processed.getNumChannels(), frames);
        host.process(piece, blockSize, bypassed, [](int) { throwIfStopped(); });
        summary.add(buffers.pluginInput, buffers.processed, frames);
        routing.toOutput(buffers.fileFrames.data(), buffers.processed, frames, buffers.outputFrames.data());
        output.writeFrames(buffers.outputFrames.data(), static_cast<std::size_t>(frames));
    }
    return summary;
}
