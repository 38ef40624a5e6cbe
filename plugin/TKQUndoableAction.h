#pragma once

// One change that the undo manager can revert and apply again (message thread).
class TKQUndoableAction
{
public:
    virtual ~TKQUndoableAction() = default;

    // Applies the change; true on success.
    virtual bool perform() = 0;
    // Reverts the change; true on success.
    virtual bool undo() = 0;
};
