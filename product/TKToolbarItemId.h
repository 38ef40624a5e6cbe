#pragma once

#include <cstdint>

// Items of the main and banner toolbars, by their id in the product's toolbar table.
namespace TKToolbarItem
{
enum Id : int32_t
{
    undo = 4,
    redo = 5,
    previousPreset = 6,
    presetBrowser = 7, // shows the current preset's name
    nextPreset = 8,
    slotA = 9,
    copyAB = 10,
    slotB = 11,
    preferences = 12,
    diagnostics = 13,
    manual = 14,
    language = 15,
    settingsLink = 16,
    zoomIn = 17,
    zoomOut = 18,
    midiLearn = 19,
};
}
