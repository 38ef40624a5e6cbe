#pragma once

#include "product/TKRect.h"
#include "product/TKThemeColours.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// An interface element that is not a parameter: what the sketch draws on it and
// which parameters the editor's context menu acts on for it.
struct TKUIElementSpec
{
    int32_t id = 0;              // equals its key in uiElements
    int32_t parameterIndex = 0;  // carried, not read
    bool parameterBound = false; // carried, not read
    const char* name = "";
    const char* identifier = "";
    const char* manualAnchor = ""; // appended to the manual link after "#"
    TKRect bounds;
    bool hasMeter = false; // carried, not read
    TKThemeColours themeColours {};
    bool paneOnly = false;
    int32_t placement = 0; // 0 main area, 1 sidebar, 4 advanced pane
    std::string auxText;   // carried, not read
    std::vector<int> parameters;
    int32_t tabTarget = -1;                         // carried, not read
    std::map<std::string, std::string> auxSettings; // carried, not read
    int32_t kind = 0;
    bool auxFlag = true; // carried, not read
};
