/*
 * Groups performed actions into sets and steps back and forth through them. The index splits the
 * history into done sets before it and redoable sets from it on; undo and redo only move it, while
 * recording cuts off the redoable part. A flag shared by these calls decides whether the next
 * action joins the last set or opens another.
 */
#include "plugin/TKQUndoManager.h"

#include <sys/time.h>

TKQUndoManager::TKQUndoManager()
{
    history.reserve(1000);
}

TKQUndoManager::~TKQUndoManager()
{
    history.clear();
    index = 0;
    stateChanged.emit(false, false);
}

bool TKQUndoManager::perform(TKQUndoableAction* action, bool performNow)
{
    std::shared_ptr<TKQUndoableAction> owned(action);
    if (performNow)
        owned->perform();

    // With five sets and index 3, sets 3 and 4 are dropped, so the last set left is a done one.
    if (index < history.size())
        history.erase(history.begin() + index, history.end());

    if (history.empty() || newSet)
    {
        auto set = std::make_shared<TKQActionSet>();
        set->timeMs = currentTimeMs();
        history.push_back(std::move(set));
    }
    newSet = false;
    history.back()->actions.push_back(std::move(owned));
    index = static_cast<uint32_t>(history.size());
    emitState();
    return true;
}

bool TKQUndoManager::undo()
{
    if (history.empty() || index == 0)
        return false;

    // Held here so that the set outlives its actions' calls whatever they do to the history.
    const auto set = history[index - 1];
    bool allUndone = true;
    // Last action first, so each one finds the state it left behind.
    for (auto action = set->actions.rbegin(); action != set->actions.rend(); ++action)
    {
        if (!(*action)->undo())
        {
            allUndone = false;
            break;
        }
    }
    if (allUndone)
        --index;
    // Keeps the next recorded action out of a set that was already stepped over.
    newSet = true;
    emitState();
    return true;
}

bool TKQUndoManager::redo()
{
    if (index >= history.size())
        return false;

    const auto set = history[index];
    bool allPerformed = true;
    for (const auto& action : set->actions)
    {
        if (!action->perform())
        {
            allPerformed = false;
            break;
        }
    }
    if (allPerformed)
        ++index;
    newSet = true;
    emitState();
    return true;
}

int64_t TKQUndoManager::lastDoneSetTimeMs() const
{
    return index > 0 ? history[index - 1]->timeMs : 0;
}

void TKQUndoManager::startNewSetAfterGestureIfDue(int64_t nowMs)
{
    // A set begun at 10000 ms still takes actions at 10499; from 10500 a new one is due.
    if (static_cast<double>(nowMs - lastDoneSetTimeMs()) * 0.001 >= 0.5)
        newSet = true;
}

int64_t TKQUndoManager::currentTimeMs()
{
    timeval now {};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_usec) / 1000;
}

void TKQUndoManager::emitState()
{
    stateChanged.emit(canUndo(), canRedo());
}
