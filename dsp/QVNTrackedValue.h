#pragma once

/** A setting that remembers whether, and in which direction, it changed since the last block.
    Written before a block and consumed after it, both on the audio thread. */
template <typename T>
struct QVNTrackedValue
{
    T value {};
    T previous {};
    bool changed = false;
    bool movedUp = false;
    bool movedDown = false;

    QVNTrackedValue() = default;

    /** Starts at initial, marked changed so that the first block applies it. */
    explicit QVNTrackedValue(T initial) : value(initial), previous(initial), changed(true) {}

    /** An equal value changes nothing. */
    void set(T v)
    {
        if (v == value)
            return;
        previous = value;
        value = v;
        movedUp |= previous < v;
        movedDown |= v < previous;
        changed = true;
    }

    /** End of block: forget the change. */
    void consume()
    {
        changed = false;
        movedUp = false;
        movedDown = false;
        previous = value;
    }
};
