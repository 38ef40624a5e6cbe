/*
 * Stores each channel in a double-length ring and keeps both halves equal, so readers can use a
 * plain pointer. Both kinds of write first ask for room, then copy into the channels at the write
 * position, and move the shared positions last. The channels share one set of positions, which
 * keeps them aligned.
 */
#include "dsp/QVNAudioFifo.h"

#include <algorithm>
#include <cstring>

QVNAudioFifo::QVNAudioFifo(unsigned numChannels_, unsigned capacity_, bool slidingWindow_)
    : numChannels(numChannels_), capacity(std::max(capacity_, 1u)), slidingWindow(slidingWindow_)
{
    channelData.reserve(numChannels);
    for (unsigned c = 0; c < numChannels; ++c)
        channelData.emplace_back(2 * capacity, true);
    if (slidingWindow)
        count = capacity;
}

// Sliding mode drops as many old samples as will arrive: a full window of 8 taking 3 keeps its
// latest 5. Otherwise nothing is dropped, and a full FIFO refuses new samples.
bool QVNAudioFifo::makeRoom(unsigned n)
{
    if (slidingWindow)
    {
        const unsigned dropped = std::min(count, n);
        readPosition = (readPosition + dropped) % capacity;
        count -= dropped;
    }
    return capacity - count >= n;
}

void QVNAudioFifo::advanceWrite(unsigned n)
{
    // Taken before the position moves, because QVNDelay measures its delays from the start of the
    // latest block.
    lastWriteStart = writePosition;
    writePosition = (writePosition + n) % capacity;
    count += n;
}

bool QVNAudioFifo::write(const float* const* source, unsigned offset, unsigned n)
{
    if (!makeRoom(n))
        return false;

    const unsigned w = writePosition;
    // An empty block may come without channel storage, and memcpy from a null pointer is undefined even
    // for no bytes.
    for (unsigned c = 0; c < numChannels && n > 0; ++c)
    {
        float* data = channelData[c].data();
        const float* block = source[c] + offset;
        // The part of a wrapping block beyond the first half lands in the mirror half,
        // which is where it belongs; its first-half copy goes to the start.
        std::memcpy(data + w, block, std::size_t { n } * sizeof(float));
        // With capacity 8, w 6 and n 4 the block went to 6..9 above. firstPart is 2, so two
        // samples go to 14..15 and the other two to 0..1.
        const unsigned firstPart = std::min(n, capacity - w);
        std::memcpy(data + w + capacity, block, std::size_t { firstPart } * sizeof(float));
        std::memcpy(data, block + firstPart, std::size_t { n - firstPart } * sizeof(float));
    }
    advanceWrite(n);
    return true;
}

bool QVNAudioFifo::writeValue(unsigned n, float value)
{
    if (!makeRoom(n))
        return false;

    const unsigned w = writePosition;
    for (unsigned c = 0; c < numChannels; ++c)
    {
        float* data = channelData[c].data();
        const unsigned firstPart = std::min(n, capacity - w);
        std::fill_n(data + w, n, value);
        std::fill_n(data + w + capacity, firstPart, value);
        std::fill_n(data, n - firstPart, value);
    }
    advanceWrite(n);
    return true;
}

void QVNAudioFifo::discard(unsigned k)
{
    const unsigned dropped = std::min(k, count);
    readPosition = (readPosition + dropped) % capacity;
    count -= dropped;
}

void QVNAudioFifo::reset()
{
    readPosition = 0;
    lastWriteStart = 0;
    writePosition = 0;
    count = 0;
    // Without a sliding window no clearing is needed, since a count of 0 already hides the old
    // samples.
    if (slidingWindow)
    {
        for (auto& channel : channelData)
            channel.clear();
        count = capacity;
    }
}
