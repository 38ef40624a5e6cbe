#pragma once

#include "vector/QVNArray.h"

#include <vector>

// Multichannel float FIFO whose storage holds every sample twice (second half mirrors the
// first), so the held samples, and any run of up to the capacity starting in the first half,
// are contiguous: readers never handle a wrap. In sliding-window mode it starts full of
// silence and every write drops the oldest samples first, so it always holds the latest
// `capacity` samples. Belongs to one thread at a time (audio for the delay line, render
// for the Bit Scope); allocates only in the constructor.
class QVNAudioFifo
{
public:
    // A capacity of 0 is treated as 1, so a host that prepares with an empty block gets a
    // working FIFO instead of a division by zero on the first write.
    QVNAudioFifo(unsigned numChannels, unsigned capacity, bool slidingWindow);

    // Appends n samples per channel, channel i taken from source[i] + offset. Returns false,
    // writing nothing, when the block does not fit.
    bool write(const float* const* source, unsigned offset, unsigned n);
    // The same with n copies of value in every channel.
    bool writeValue(unsigned n, float value);
    // Drops up to k of the oldest samples.
    void discard(unsigned k);
    // Empties the FIFO; a sliding window holds `capacity` samples of silence again.
    void reset();

    unsigned getNumChannels() const { return numChannels; }
    unsigned getCapacity() const { return capacity; }
    bool isSlidingWindow() const { return slidingWindow; }
    unsigned getReadPosition() const { return readPosition; }
    unsigned getLastWriteStart() const { return lastWriteStart; }
    unsigned getWritePosition() const { return writePosition; }
    unsigned getCount() const { return count; }
    // Start of a channel's 2 * capacity mirrored samples; the held ones start at getReadPosition().
    const float* getChannelData(unsigned channel) const { return channelData[channel].data(); }

private:
    // Drops the oldest samples in sliding-window mode and tells whether n more fit.
    bool makeRoom(unsigned n);
    void advanceWrite(unsigned n);

    unsigned numChannels;
    unsigned capacity;
    bool slidingWindow;
    unsigned readPosition = 0;
    unsigned lastWriteStart = 0;
    unsigned writePosition = 0;
    unsigned count = 0;
    std::vector<QVNArray<float>> channelData;
};
