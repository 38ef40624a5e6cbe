#pragma once

#include <cstdint>

// Task buttons of the editor's side column; the product's toolbar table uses these
// as item ids. The editor gives them their labels.
enum TKTaskButtonId : int32_t
{
    AdvancedControls = 0,
    OptionsMenu = 2,     // "Show Plugin Options"
    CurrentSettings = 3, // "Get Current Settings"
    PrereleaseVersion = 20,
};
