#pragma once

// Task buttons of the editor's sidebar; the product's toolbar table uses these as item ids.
enum TKTaskButtonId : int
{
    AdvancedControls = 0,
    ShowPluginOptions = 2,
    GetCurrentSettings = 3,
    PrereleaseVersion = 20,
};

// The button's label; an unknown id has an empty label.
constexpr const char* taskButtonLabel(int id)
{
    switch (id)
    {
        case AdvancedControls: return "Advanced Controls";
        case ShowPluginOptions: return "Show Plugin Options";
        case GetCurrentSettings: return "Get Current Settings";
        case PrereleaseVersion: return "Prerelease Version";
        default: return "";
    }
}
