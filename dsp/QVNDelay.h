#pragma once

#include "dsp/QVNAudioBuffer.h"
#include "dsp/QVNAudioFifo.h"
#include "vector/QVNArray.h"

#include <cstdint>
#include <memory>
#include <vector>

// Multichannel delay line over a sliding-window FIFO: a read with delay d returns the samples
// written d (+ delayOffset) samples before the first sample of the block written last. The
// mirrored FIFO makes every read one contiguous copy. Created where its owner is built; written
// and read on the audio thread without allocating. Instantiated for float.
template <typename T>
class QVNDelay
{
public:
    // Creates the history: numChannels channels holding the latest `capacity` samples (at
    // least the largest delay plus the largest block), and the scratch of per-sample reads.
    void create(unsigned numChannels, unsigned capacity, unsigned maxBlockSize);

    // Silence again for the full length.
    void clear();
    void fill(T value);

    void write(QVNAudioBuffer<T> const& block, unsigned n);
    // One-channel form, for a line of one channel.
    void write(QVNArray<T> const& samples, unsigned n);

    void read(unsigned delay, QVNAudioBuffer<T>& out, unsigned n) const;
    // Channel c delayed by delays[c].
    void read(std::vector<unsigned> const& delays, QVNAudioBuffer<T>& out, unsigned n) const;
    // Channel 0 only.
    void read(unsigned delay, QVNArray<T>& out, unsigned n) const;
    void read(unsigned delay, T* out, unsigned n) const;

    // One delay per sample; a fractional delay acts as the next whole delay above it.
    void readVariable(const T* window, const T* delays, T* out, unsigned n, T available);
    void readBlock(const T* window, unsigned available, unsigned delay, T* out, unsigned n) const;

    // Channel c's readable window and the number of samples in it up to the last block.
    const T* windowOf(unsigned channel) const;
    unsigned available() const;

    uint32_t delayOffset = 0;

private:
    std::unique_ptr<QVNAudioFifo> fifo;
    QVNArray<T> indexScratch;
};

extern template class QVNDelay<float>;
