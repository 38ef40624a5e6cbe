#include "ui/editor/menus/TKQMenuIds.h"

#include <cmath>
#include <cstdint>

std::optional<TKQMenuCall> decodeMenuItemId(int itemId)
{
    if (itemId <= 0)
        return std::nullopt;
    // Single precision, as the ids were always decoded: the ids in use are far below where it rounds.
    const float root = std::sqrt(static_cast<float>(8 * static_cast<int64_t>(itemId) + 1));
    const auto diagonal = static_cast<int64_t>(std::floor((root - 1.0f) * 0.5f));
    const int64_t triangle = diagonal * (diagonal + 1) / 2;
    const int64_t argument = itemId - triangle;
    // A huge id can round the root up to the next diagonal; its argument is then negative.
    if (argument < 0 || argument >= diagonal)
        return std::nullopt;
    return TKQMenuCall { static_cast<int>(diagonal - argument), static_cast<int>(argument) };
}

bool menuCommandTakesArgument(int command)
{
    switch (static_cast<TKQMenuCommand>(command))
    {
    case TKQMenuCommand::alwaysOpenAdvancedPane:
    case TKQMenuCommand::keyEntry:
    case TKQMenuCommand::granularity:
    case TKQMenuCommand::language:
    case TKQMenuCommand::darkMode:
    case TKQMenuCommand::gpuAcceleration:
        return true;
    default:
        return false;
    }
}
