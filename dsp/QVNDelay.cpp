/*
 * Keeps a history of recent samples and copies earlier stretches of it out. A block is written
 * first and then read: available() finds where that block starts in the window, and the reads
 * count their delay, plus delayOffset, back from there. create has to come before the other calls,
 * since it makes the FIFO they use.
 */
#include "dsp/QVNDelay.h"

#include "vector/QVNVector.h"

#include <cstring>

template <typename T>
void QVNDelay<T>::create(unsigned numChannels, unsigned capacity, unsigned maxBlockSize)
{
    indexScratch = QVNArray<T>(maxBlockSize, true);
    fifo = std::make_unique<QVNAudioFifo>(numChannels, capacity, true);
}

template <typename T>
void QVNDelay<T>::clear()
{
    fifo->reset();
}

template <typename T>
void QVNDelay<T>::fill(T value)
{
    fifo->writeValue(fifo->getCapacity(), value);
}

template <typename T>
void QVNDelay<T>::write(QVNAudioBuffer<T> const& block, unsigned n)
{
    fifo->write(block.getChannels(), 0, n);
}

template <typename T>
void QVNDelay<T>::write(QVNArray<T> const& samples, unsigned n)
{
    // The FIFO takes one pointer for each of its channels, so this array of one fits only a
    // one-channel line.
    const T* channels[1] = { samples.data() };
    fifo->write(channels, 0, n);
}

template <typename T>
const T* QVNDelay<T>::windowOf(unsigned channel) const
{
    return fifo->getChannelData(channel) + fifo->getReadPosition();
}

// The full window begins where the latest block ended. With capacity 8, a block of 3 written at 6
// leaves the read position at 1, so 6 - 1 = 5 older samples precede it. Equal positions, as after
// a reset, count as the full capacity.
template <typename T>
unsigned QVNDelay<T>::available() const
{
    const unsigned read = fifo->getReadPosition();
    const unsigned lastWrite = fifo->getLastWriteStart();
    return lastWrite > read ? lastWrite - read : lastWrite + fifo->getCapacity() - read;
}

template <typename T>
void QVNDelay<T>::read(unsigned delay, QVNAudioBuffer<T>& out, unsigned n) const
{
    const unsigned count = available();
    for (unsigned c = 0; c < out.getNumChannels(); ++c)
        readBlock(windowOf(c), count, delay, out.getChannel(c), n);
}

template <typename T>
void QVNDelay<T>::read(std::vector<unsigned> const& delays, QVNAudioBuffer<T>& out, unsigned n) const
{
    const unsigned count = available();
    for (unsigned c = 0; c < out.getNumChannels(); ++c)
        readBlock(windowOf(c), count, delays[c], out.getChannel(c), n);
}

template <typename T>
void QVNDelay<T>::read(unsigned delay, QVNArray<T>& out, unsigned n) const
{
    read(delay, out.data(), n);
}

template <typename T>
void QVNDelay<T>::read(unsigned delay, T* out, unsigned n) const
{
    readBlock(windowOf(0), available(), delay, out, n);
}

// delay + delayOffset must not exceed count, or the unsigned start index wraps round. With count 5
// and no offset, delay 2 starts at index 3, two samples before the latest block.
template <typename T>
void QVNDelay<T>::readBlock(const T* window, unsigned count, unsigned delay, T* out, unsigned n) const
{
    std::memcpy(out, window + (count - delay - delayOffset), std::size_t { n } * sizeof(T));
}

template <typename T>
void QVNDelay<T>::readVariable(const T* window, const T* delays, T* out, unsigned n, T count)
{
    T* positions = indexScratch.data();
    vQVN_vRamp(T(0), T(1), positions, n);
    vQVN_vSub(positions, delays, positions, n);
    vQVN_vsAdd(positions, count - static_cast<T>(delayOffset), positions, n);
    // The cast cuts off the fraction: with count 5 and no offset, a delay of 2.5 at i = 0 gives
    // index 2, the sample of delay 3.
    for (unsigned i = 0; i < n; ++i)
        out[i] = window[static_cast<int>(positions[i])];
}

template class QVNDelay<float>;
