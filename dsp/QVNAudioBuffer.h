#pragma once

#include "vector/QVNArray.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <vector>

// Multichannel block buffer: every channel lies in one aligned allocation, each channel's
// stride raised to the vector alignment so that every channel starts aligned. A buffer
// either owns its channels or is a view of another buffer's channels (empty storage).
// Sized on the preparing thread; the audio thread only reads and writes samples.
template <typename T>
class QVNAudioBuffer
{
public:
    explicit QVNAudioBuffer(unsigned numChannels);

    // View of the source's channels [firstChannel, endChannel); the source must hold at
    // least endChannel channels and outlive the view.
    QVNAudioBuffer(const QVNAudioBuffer& source, unsigned firstChannel, unsigned endChannel) requires std::is_same_v<T, float>;

    QVNAudioBuffer(const QVNAudioBuffer& other);
    QVNAudioBuffer& operator=(const QVNAudioBuffer& other);

    // Gives every channel n zeroed samples; the old contents are lost. A length of 0
    // gets the storage of one sample, so a host that prepares with an empty block still
    // gets valid channel pointers.
    void setNumSamples(unsigned n);

    // Copies the first n samples of each channel; a one-channel source fills every channel,
    // otherwise the first min(both counts) channels are copied. n must not exceed either stride.
    void copyFrom(const QVNAudioBuffer<float>& source, unsigned n) requires std::is_same_v<T, float>;

    // For views and storage-less buffers whose channels are pointed elsewhere on the audio
    // thread (segments, host channels): no allocation. pointChannelAt throws std::out_of_range
    // for a channel beyond the pointer list.
    void pointChannelAt(unsigned channel, T* samples) { channels.at(channel) = samples; }
    void setViewNumSamples(unsigned n) { numSamples = n; }

    unsigned getNumSamples() const { return numSamples; }
    unsigned getStride() const { return stride; }
    unsigned getNumChannels() const { return numChannels; }
    T* getChannel(unsigned channel) const { return channels[channel]; }
    T* const* getChannels() const { return channels.data(); }
    bool isView() const { return storage.empty(); }

private:
    // Elements per alignment step: lcm(alignment, sizeof(T)) / sizeof(T).
    static unsigned alignmentUnit();
    void pointChannelsIntoStorage();

    unsigned numSamples = 0;
    unsigned stride = 0;
    unsigned numChannels = 0;
    std::vector<T*> channels;
    QVNArray<T> storage;
};

template <typename T>
QVNAudioBuffer<T>::QVNAudioBuffer(unsigned numChannels_)
    : numChannels(numChannels_), channels(numChannels_, nullptr)
{
}

template <typename T>
QVNAudioBuffer<T>::QVNAudioBuffer(const QVNAudioBuffer& source, unsigned firstChannel, unsigned endChannel) requires std::is_same_v<T, float>
    : stride(source.stride), numChannels(endChannel - firstChannel), channels(endChannel - firstChannel)
{
    for (unsigned i = 0; i < numChannels; ++i)
        channels.at(i) = source.channels[firstChannel + i];
}

template <typename T>
QVNAudioBuffer<T>::QVNAudioBuffer(const QVNAudioBuffer& other)
{
    *this = other;
}

template <typename T>
QVNAudioBuffer<T>& QVNAudioBuffer<T>::operator=(const QVNAudioBuffer& other)
{
    if (this == &other)
        return *this;
    // No channel pointer may outlive the storage being replaced, even if the copy fails.
    numSamples = 0;
    stride = 0;
    std::fill(channels.begin(), channels.end(), nullptr);
    storage = other.storage;
    numSamples = other.numSamples;
    stride = other.stride;
    numChannels = other.numChannels;
    if (storage.empty())
        channels = other.channels;
    else
        pointChannelsIntoStorage();
    return *this;
}

template <typename T>
void QVNAudioBuffer<T>::setNumSamples(unsigned n)
{
    numSamples = 0;
    stride = 0;
    const unsigned unit = alignmentUnit();
    const unsigned allocated = n == 0 ? 1 : n;
    const unsigned newStride = (allocated + unit - 1) / unit * unit;
    storage = QVNArray<T>(numChannels * newStride, true);
    stride = newStride;
    numSamples = n;
    pointChannelsIntoStorage();
}

template <typename T>
void QVNAudioBuffer<T>::copyFrom(const QVNAudioBuffer<float>& source, unsigned n) requires std::is_same_v<T, float>
{
    const std::size_t bytes = std::size_t { n } * sizeof(float);
    if (source.numChannels == 1 && numChannels != 1)
    {
        for (unsigned i = 0; i < numChannels; ++i)
            std::memcpy(channels[i], source.channels[0], bytes);
        return;
    }
    const unsigned count = std::min(numChannels, source.numChannels);
    for (unsigned i = 0; i < count; ++i)
        std::memcpy(channels[i], source.channels[i], bytes);
}

template <typename T>
unsigned QVNAudioBuffer<T>::alignmentUnit()
{
    const unsigned alignment = vQVN_alignment();
    return std::lcm(alignment, static_cast<unsigned>(sizeof(T))) / static_cast<unsigned>(sizeof(T));
}

template <typename T>
void QVNAudioBuffer<T>::pointChannelsIntoStorage()
{
    channels.resize(numChannels);
    for (unsigned i = 0; i < numChannels; ++i)
        channels[i] = &storage.at(std::size_t { i } * stride);
}
