/*
 * Keeps one action per command number and runs the one an item id decodes to; slot 0 stays
 * unreachable, since commands start at 1.
 */
#include "ui/editor/menus/TKQMenuDispatcher.h"

void TKQMenuDispatcher::setAction(TKQMenuCommand command, Action action)
{
    actions.at(static_cast<size_t>(command)) = std::move(action);
}

bool TKQMenuDispatcher::hasAction(TKQMenuCommand command) const
{
    return static_cast<bool>(actions.at(static_cast<size_t>(command)));
}

bool TKQMenuDispatcher::dispatch(int itemId, const TKQPopupInfo& info) const
{
    const auto call = decodeMenuItemId(itemId);
    // Guards the unchecked index below: id 465 decodes to command 30, one past the last slot.
    if (!call || call->command < firstMenuCommand || call->command > lastMenuCommand)
        return false;
    const Action& action = actions[static_cast<size_t>(call->command)];
    if (!action)
        return false;
    action(menuCommandTakesArgument(call->command) ? call->argument : 0, info);
    return true;
}
