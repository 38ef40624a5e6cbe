#pragma once

#include "plugin/TKQUndoableAction.h"

#include <cstdint>
#include <memory>
#include <vector>

// One undo step: the actions in the order they were recorded.
struct TKQActionSet
{
    std::vector<std::shared_ptr<TKQUndoableAction>> actions;
    // Wall-clock milliseconds when the set was created; later actions do not move it.
    int64_t timeMs = 0;
};
