#pragma once

#include "dsp/MeterData.h"

// A meter FIFO as its consumer (the render thread) sees it, whatever the item type.
class DataStore
{
public:
    virtual ~DataStore() = default;

    virtual bool isEmpty() const = 0;
    // The oldest item; only valid while the store is not empty.
    virtual MeterData& front() = 0;
    virtual void pop() = 0;
    virtual unsigned available() const = 0;
};
