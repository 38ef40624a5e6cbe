#pragma once

#include "dsp/QVNRealtimeCircBuffer.h"

#include <algorithm>
#include <cstring>

// Circular history whose storage holds every value twice (second half mirrors the first),
// so the held values are always one contiguous run in time order: the noise-shaping loop
// reads its whole filter window with one pointer, no wrap handling. The write position is
// kept as an index, so copies of a history stay valid.
template <typename T>
class QVNRealtimeCircBufferContiguous final : public QVNRealtimeCircBuffer<T>
{
public:
    // A length of 0 is treated as 1, so every push and read stays inside the storage.
    explicit QVNRealtimeCircBufferContiguous(unsigned length)
        : QVNRealtimeCircBuffer<T>(std::max(length, 1u), 2 * std::max(length, 1u))
    {
    }

    void clear() override
    {
        QVNRealtimeCircBuffer<T>::clear();
        writeIndex = 0;
    }

    void push(T const& value) override
    {
        T* data = this->storage.data();
        data[writeIndex] = value;
        data[writeIndex + this->length] = value;
        if (++writeIndex == this->length)
            writeIndex = 0;
    }

    // Only the last `length` of a longer block can be held, so only those are copied.
    void write(T const* values, unsigned n) override
    {
        // An empty block may come as a null pointer, which memcpy may not be given even for no bytes.
        if (n == 0)
            return;
        const unsigned length = this->length;
        if (n > length)
        {
            writeIndex = (writeIndex + (n - length)) % length;
            values += n - length;
            n = length;
        }
        T* data = this->storage.data();
        const unsigned firstPart = std::min(n, length - writeIndex);
        std::memcpy(data + writeIndex, values, std::size_t { firstPart } * sizeof(T));
        std::memcpy(data + writeIndex + length, values, std::size_t { firstPart } * sizeof(T));
        std::memcpy(data, values + firstPart, std::size_t { n - firstPart } * sizeof(T));
        std::memcpy(data + length, values + firstPart, std::size_t { n - firstPart } * sizeof(T));
        writeIndex = (writeIndex + n) % length;
    }

    T* at(unsigned i) override { return this->storage.data() + writeIndex + i; }
    T* latest(unsigned k) override { return this->storage.data() + writeIndex + this->length - k; }

private:
    unsigned writeIndex = 0;
};
