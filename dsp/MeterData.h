#pragma once

// Base of every meter item. Listeners receive items as MeterData const& and cast them to
// the item type of the meter they registered.
class MeterData
{
public:
    virtual ~MeterData() = default;
};
