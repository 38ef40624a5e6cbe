#pragma once

#include "ui/editor/menus/TKQMenuIds.h"
#include "ui/editor/menus/TKQPopupInfo.h"

#include <array>
#include <functional>

// The command table of the editor's menus: one action per command, run for the item id a menu
// returns. Whoever owns a command's behaviour sets its action. Message thread.
class TKQMenuDispatcher
{
public:
    using Action = std::function<void(int argument, const TKQPopupInfo& info)>;

    // Replaces the command's action; an empty action makes the command do nothing.
    void setAction(TKQMenuCommand command, Action action);
    bool hasAction(TKQMenuCommand command) const;

    // Runs the action of the command the id stands for, with the id's argument for the commands that
    // read one and 0 for the others. False when the id stands for no command or the command has no
    // action.
    bool dispatch(int itemId, const TKQPopupInfo& info) const;

private:
    std::array<Action, lastMenuCommand + 1> actions; // by command number
};
