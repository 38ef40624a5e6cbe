#pragma once

#include <vector>

class QVNResettable;

// The resettable blocks of one DSP, in the order they were built. Owns none of them: each
// block adds itself when built and removes itself when destroyed.
class QVNResetter
{
public:
    void add(QVNResettable* block) { blocks.push_back(block); }
    // Removes the first entry of block; the others keep their order.
    void remove(QVNResettable* block);
    // Resets every block, in registration order.
    void resetAll();

    const std::vector<QVNResettable*>& getBlocks() const { return blocks; }

private:
    std::vector<QVNResettable*> blocks;
};
