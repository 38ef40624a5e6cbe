#pragma once

// The record that describes one host parameter to the processor, presets, editor and
// controls. Copies are member-wise and deep (controls keep their own copy for life);
// the const char* fields point to static texts and are shared.

#include "product/StepRatio.h"
#include "product/TKRect.h"
#include "product/TKThemeColours.h"
#include "vector/QVNChecked.h"

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

struct TKParamSpec
{
    struct ValueText
    {
        float value = 0.0f;
        const char* text = nullptr;

        bool operator==(const ValueText&) const = default;
    };

    struct TextStyle
    {
        int32_t kind = 0;
        float size = 0.0f;
        std::map<std::string, int> settings;

        bool operator==(const TextStyle&) const = default;
    };

    // Bus-layout codes of channelsForLayout; -1 in an override key stands for any layout.
    struct LayoutPair
    {
        int32_t inputLayout = 0;
        int32_t outputLayout = 0;

        auto operator<=>(const LayoutPair&) const = default;
    };

    struct LayoutOverride
    {
        int32_t mode = 0; // 0 or 2 set the value; others reset to the default
        QVNChecked<float> value;
    };

    struct ClickZone
    {
        float value = 0.0f;
        float from = 0.0f;
        float to = 0.0f;

        bool operator==(const ClickZone&) const = default;
    };

    struct LanguageOffset
    {
        float dx = 0.0f;
        float dy = 0.0f;

        bool operator==(const LanguageOffset&) const = default;
    };

    struct AuxEntry // carried, not read
    {
        float first = 0.0f;
        std::array<int32_t, 10> rest {};

        bool operator==(const AuxEntry&) const = default;
    };

    struct OptionalRect
    {
        TKRect rect;
        bool isSet = false;

        bool operator==(const OptionalRect&) const = default;
    };

    // Which of the parameters a value hides and shows.
    struct Visibility
    {
        std::vector<int> hidden;
        std::vector<int> shown;
    };

    int32_t index = 0;
    int32_t displayRow = 0;
    float defaultValue = 0.0f;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    bool dragHorizontal = false;
    std::array<StepRatio, 3> stepRatios { { { 0, 1 }, { 0, 1 }, { 0, 1 } } };
    const char* name = nullptr;
    const char* identifier = nullptr; // the manual's anchor for this parameter
    std::vector<int> linkedParameters;
    std::vector<int> metaLinkList;
    TKThemeColours themeColours {};
    TKRect bounds;     // on the canvas
    TKRect valueArea;  // relative to the control
    TKRect markerArea; // relative to the control
    OptionalRect altBounds;
    std::vector<TKRect> hitExclusions;
    float cornerRadius = 0.0f;
    std::vector<const char*> dspKeys;
    int32_t lowerPartner = -1;
    int32_t upperPartner = -1;
    float partnerRatio = -1.0f;
    int32_t unitCode = 0;
    int32_t controlKind = 0; // 0 slider or range; 1, 2, 3, 13 indexed; 6 number; 7, 8 toggle; 11 blank; 12 sketch
    int32_t textCode = 0;
    int32_t auxCode = 0;               // the value text's alignment
    std::vector<TextStyle> textStyles; // the value text's styles: the first, the second for value labels
    int32_t valueMode = 0;
    int32_t hostKind = 0; // 1 discrete, 2 not automatable, other continuous
    int32_t unitScaling = 0;
    int32_t placement = 0; // 0 main panel, 1 sidebar, 2 and 3 advanced, 4 extra container, 5 bottom bar
    int32_t uiElementId = -1;
    float referenceValue = 0.0f;
    bool adaptiveDecimals = false;
    int32_t sliderLength = 0;
    std::vector<TKRect> choiceAreas; // on the canvas, one per choice
    std::vector<const char*> choices;
    std::map<std::string, std::vector<std::string>> translatedChoices; // by language code
    std::vector<const char*> choiceTooltips;
    const char* unitSuffix = nullptr;
    const char* valueFormat = nullptr;
    std::vector<ValueText> specialValueTexts;
    std::vector<std::vector<int>> shownForValue;
    std::vector<std::vector<int>> hiddenForValue;
    std::map<float, std::vector<int>> disablesParameters;
    std::vector<int> disableTargets; // only these are ever updated
    int32_t disableMode = 0;
    std::vector<int> overridingDisablers;
    std::map<float, std::vector<int>> disablesElements;
    std::vector<int> elementTargets;
    std::map<unsigned, std::vector<int>> metaLinkMap;
    int32_t metaLinkSource = 0;
    bool metaLinkEnabled = false;
    std::vector<int> metaLinkTargets;
    int32_t derivedSource = 0;
    bool derivedActive = false;
    int32_t derivedCondition = 0;
    int32_t derivedInvert = 0;
    std::map<LayoutPair, LayoutOverride> layoutOverrides;
    std::map<int, std::vector<LayoutPair>> layoutRestrictedValues;
    std::vector<float> snapPoints;
    std::vector<ClickZone> clickZones;
    float choiceCount = 0.0f;
    std::vector<float> typedValues;
    std::vector<std::regex> typedPatterns;
    bool dragInverted = false;
    std::vector<AuxEntry> auxEntries; // carried, not read
    std::vector<bool> hiddenChoices;
    int32_t containerIndex = -1;
    std::array<uint8_t, 4> auxCodes {}; // the host's version hint, lowest byte first
    bool popupAccent = false;
    std::array<int32_t, 3> groupIds {};
    bool groupFlag = false; // the no-animation switch: new values jump instead of easing
    std::map<std::string, LanguageOffset> languageOffsets;

    // Whether this parameter, at exactly this plain value, disables the control of
    // `parameter`. Only parameters in disableTargets are ever disabled.
    bool disablesParameter(float plainValue, int parameter) const;

    // Whether this parameter, at exactly this plain value, disables interface element
    // `element` (a uiElements id). Only elements in elementTargets are ever disabled.
    bool disablesElement(float plainValue, int element) const;

    // The controls hidden and then shown at this plain value (truncated to an index);
    // empty unless both visibility tables reach that index.
    Visibility visibilityFor(float plainValue) const;
};
