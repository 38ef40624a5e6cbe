#pragma once

#include "plugin/TKQActionSet.h"
#include "base/TKQSignals.h"
#include "plugin/TKQUndoableAction.h"

#include <cstdint>
#include <memory>
#include <vector>

// The undo history of parameter changes: a list of action sets, each one undo step.
// Message thread only; no lock.
class TKQUndoManager
{
public:
    TKQUndoManager();
    virtual ~TKQUndoManager();

    TKQUndoManager(const TKQUndoManager&) = delete;
    TKQUndoManager& operator=(const TKQUndoManager&) = delete;

    // Takes ownership and records the action, discarding every undone set. With performNow the
    // action is applied first. Always true.
    bool perform(TKQUndoableAction* action, bool performNow);
    // False when nothing can be undone.
    bool undo();
    // False when nothing can be redone.
    bool redo();

    bool canUndo() const { return index > 0; }
    bool canRedo() const { return index < history.size(); }

    // Creation time of the last done set, 0 when none is done.
    int64_t lastDoneSetTimeMs() const;
    // A finished gesture starts a new step once half a second has passed since the last done set began.
    void startNewSetAfterGestureIfDue(int64_t nowMs);
    // Wall-clock milliseconds, as the sets are stamped.
    static int64_t currentTimeMs();

    // Emitted after every change of the history.
    TKQSignals::Signal<void(bool canUndo, bool canRedo)> stateChanged;
    std::vector<std::shared_ptr<TKQActionSet>> history;
    // The first index sets are done; the others can be redone.
    uint32_t index = 0;
    // The next recorded action starts a new set.
    bool newSet = true;

private:
    void emitState();
};
