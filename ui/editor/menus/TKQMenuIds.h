#pragma once

#include <optional>

// Every item of the editor's menus carries a command and its argument packed into its item id by the
// Cantor pairing, so that one dispatcher serves every menu: id = (c + a)(c + a + 1) / 2 + a.
// Ids of 0 and below stand for a dismissed menu.
enum class TKQMenuCommand : int
{
    copySettingsUrl = 1,
    pasteSettings = 2,
    resetAllToDefaults = 3,
    nothing = 4,
    reloadRecordedPreset = 5,
    createPreset = 6,
    updatePreset = 7,
    resetToFactoryDefault = 8,
    showInManual = 9,
    openProductPage = 10,
    alwaysOpenAdvancedPane = 11, // argument: 0 or 1
    keyEntry = 12,               // argument: the DoubleClickKeyEntry value
    metering = 13,
    scrollInput = 14,
    tooltips = 15,
    granularity = 16, // argument: the Granularity value
    hoverMarkers = 17,
    windowSize80 = 18,
    windowSize100 = 19,
    windowSize120 = 20,
    windowSize140 = 21,
    windowSize200 = 22,
    language = 23, // argument: the language number
    lockParameter = 24,
    darkMode = 25, // argument: the DarkMode value
    diagnostics = 26,
    readManual = 27,
    gpuAcceleration = 28, // argument: the GPUAcceleration value
    midiLearn = 29,
};

constexpr int firstMenuCommand = 1;
constexpr int lastMenuCommand = 29;

// A decoded item id. The command number may lie outside the commands above.
struct TKQMenuCall
{
    int command = 0;
    int argument = 0;

    bool operator==(const TKQMenuCall&) const = default;
};

constexpr int menuItemId(TKQMenuCommand command, int argument = 0)
{
    const int sum = static_cast<int>(command) + argument;
    return sum * (sum + 1) / 2 + argument;
}

// The command and argument of an item id; empty for ids of 0 and below and for ids whose argument
// would not be smaller than the diagonal they lie on (command 0 or less).
std::optional<TKQMenuCall> decodeMenuItemId(int itemId);

// Whether a command reads its argument; every other command runs with argument 0.
bool menuCommandTakesArgument(int command);
