#pragma once

// Where the interface elements, canvas areas, task buttons and toolbar items sit on
// the 453 x 312 canvas. Each including unit owns a read-only copy, built at load.

#include "product/TKHUDSpec.h"
#include "product/TKLayoutRects.h"
#include "product/TKTaskButtonId.h"
#include "product/TKToolbarItemSpec.h"
#include "product/TKUIElementSpec.h"

#include <map>

const std::map<int, TKUIElementSpec> uiElements {
    { 0, { 0, 0, false, "Bit Scope", "BitScope", "", { 211.0f, 0.0f, 180.0f, 260.0f }, true, { rgbFrom255(49, 95, 132), rgbFrom255(145, 183, 214) }, false, 0, "", {}, -1, {}, 2, true } },
    { 1, { 1, 0, false, "Auto Blanking", "AutoBlanking", "", { 191.5f, 199.0f, 16.0f, 16.0f }, true, { rgbFrom255(49, 95, 132), rgbFrom255(145, 183, 214) }, false, 0, "", {}, -1, {}, 3, true } },
    { 2, { 2, 0, false, "Sidebar", "Sidebar", "", { 395.0f, 69.0f, 54.0f, 54.0f }, false, { rgbFrom255(255, 255, 255), rgbFrom255(255, 255, 255) }, false, 1, "", {}, -1, {}, 0, true } },
};

const TKLayoutRects layoutRects {
    { 0.0f, 0.0f, 391.0f, 260.0f },  // mainArea
    { 453.0f, 0.0f, 0.0f, 312.0f },  // advancedPaneArea: right of the canvas, zero wide
    { 391.0f, 0.0f, 62.0f, 312.0f }, // sidebarArea
    { 0.0f, 0.0f, 391.0f, 260.0f },  // presetArea
    { 0.0f, 260.0f, 391.0f, 30.0f }, // mainToolbarArea
    { 0.0f, 290.0f, 391.0f, 22.0f }, // bannerArea
};

const std::map<int, TKToolbarItemSpec> toolbarItems {
    { OptionsMenu, { OptionsMenu, { 395.0f, 260.0f, 54.0f, 50.0f }, 46, 0 } },
    { CurrentSettings, { CurrentSettings, { 391.0f, 0.0f, 62.0f, 62.0f }, 62, 0 } },
    { 4, { 4, { 5.0f, 260.0f, 25.0f, 30.0f }, 13, 1 } },
    { 5, { 5, { 30.0f, 260.0f, 25.0f, 30.0f }, 13, 1 } },
    { 6, { 6, { 60.0f, 260.0f, 25.0f, 30.0f }, 15, 1 } },
    { 7, { 7, { 85.0f, 260.0f, 217.0f, 30.0f }, 13, 1 } },
    { 8, { 8, { 302.0f, 260.0f, 25.0f, 30.0f }, 15, 1 } },
    { 9, { 9, { 331.0f, 263.0f, 21.0f, 24.0f }, 15, 1 } },
    { 10, { 10, { 352.0f, 263.0f, 14.0f, 24.0f }, 15, 1 } },
    { 11, { 11, { 366.0f, 263.0f, 21.0f, 24.0f }, 15, 1 } },
    { 12, { 12, { 86.0f, 290.0f, 19.0f, 22.0f }, 14, 2 } },
    { 13, { 13, { 105.0f, 290.0f, 19.0f, 22.0f }, 14, 2 } },
    { 14, { 14, { 124.0f, 290.0f, 19.0f, 22.0f }, 14, 2 } },
    { 15, { 15, { 162.0f, 290.0f, 19.0f, 22.0f }, 14, 2 } },
    { 16, { 16, { 143.0f, 290.0f, 19.0f, 22.0f }, 14, 2 } },
    { 17, { 17, { 363.0f, 290.0f, 24.0f, 22.0f }, 14, 2 } },
    { 18, { 18, { 339.0f, 290.0f, 24.0f, 22.0f }, 14, 2 } },
    { 19, { 19, { 181.0f, 290.0f, 19.0f, 22.0f }, 14, 2 } },
};

// No HUD in this product: zero bounds and no buttons.
const TKHUDSpec hudSpec {};

// Checked look-ups: an unknown id throws std::out_of_range "map::at:  key not found".
const TKUIElementSpec& uiElementSpec(int id);
const TKToolbarItemSpec& toolbarItemSpec(int id);
