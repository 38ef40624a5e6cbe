#pragma once

#include "vector/QVNArray.h"

// Fixed-length history of the latest `length` values on the audio thread. Allocates
// only in the constructor; every other operation is a copy.
template <typename T>
class QVNRealtimeCircBuffer
{
public:
    virtual ~QVNRealtimeCircBuffer() = default;

    // Zeroes the held values.
    virtual void clear() { storage.clear(); }
    virtual void push(T const& value) = 0;
    // Appends n values, oldest first.
    virtual void write(T const* values, unsigned n) = 0;
    // The i-th oldest held value (0 the oldest, length - 1 the newest).
    virtual T* at(unsigned i) = 0;
    // The newest k values, oldest of them first.
    virtual T* latest(unsigned k) = 0;

    unsigned getLength() const { return length; }

protected:
    QVNRealtimeCircBuffer(unsigned length_, unsigned storageLength_)
        : length(length_), storageLength(storageLength_), storage(storageLength_, true)
    {
    }

    unsigned length;
    unsigned storageLength;
    QVNArray<T> storage;
};
