#include "product/ProductParamDefinitions.h"

namespace
{
constexpr TKThemeColours accentColours { rgbFrom255(49, 95, 132), rgbFrom255(145, 183, 214) };
constexpr TKThemeColours whiteColours { rgbFrom255(255, 255, 255), rgbFrom255(255, 255, 255) };
constexpr TKRect choiceRowValueArea { 95.0f, 18.0f, 100.0f, 29.0f };
constexpr TKRect choiceRowMarkerArea { 1.5f, 2.0f, 207.5f, 61.0f };

// The values every record of this product shares; each record sets the rest.
TKParamSpec sharedRecordValues()
{
    TKParamSpec record;
    record.minValue = 0.0f;
    record.dragHorizontal = true;
    record.stepRatios = { { { 1, 1 }, { 1, 1 }, { 1, 1 } } };
    record.lowerPartner = -1;
    record.upperPartner = -1;
    record.partnerRatio = -1.0f;
    record.auxCode = 0;
    record.textStyles = { { 4, 18.0f, {} } };
    record.valueMode = 0;
    record.hostKind = 1;
    record.unitScaling = 0;
    record.uiElementId = -1;
    record.referenceValue = 0.0f;
    record.adaptiveDecimals = false;
    record.unitSuffix = nullptr;
    record.valueFormat = "%1.0f";
    record.disableMode = 0;
    record.metaLinkSource = 0;
    record.metaLinkEnabled = false;
    record.derivedSource = 0;
    record.derivedActive = false;
    record.derivedCondition = 0;
    record.derivedInvert = 0;
    record.dragInverted = false;
    record.containerIndex = -1;
    record.auxCodes = { 1, 5, 3, 0 };
    record.groupIds = { 0, 0, 0 };
    record.groupFlag = false;
    return record;
}

// A choice row of the main panel: 211 x 65 points, value box 100 x 29.
TKParamSpec choiceRow(float rowY)
{
    TKParamSpec record = sharedRecordValues();
    record.themeColours = accentColours;
    record.bounds = { 0.0f, rowY, 211.0f, 65.0f };
    record.valueArea = choiceRowValueArea;
    record.markerArea = choiceRowMarkerArea;
    record.cornerRadius = 4.0f;
    record.sliderLength = 100;
    record.placement = 0;
    record.unitCode = 0;
    record.textCode = 1;
    record.popupAccent = true;
    return record;
}

std::vector<TKRect> repeatedArea(TKRect area, std::size_t count)
{
    return std::vector<TKRect>(count, area);
}

TKParamSpec masterOnOff()
{
    TKParamSpec record = sharedRecordValues();
    record.index = 0;
    record.displayRow = 4;
    record.defaultValue = 1.0f;
    record.maxValue = 1.0f;
    record.name = "Master On/Off";
    record.identifier = "MasterOnOff";
    record.themeColours = whiteColours;
    record.bounds = { 396.0f, 155.0f, 52.0f, 52.0f };
    record.valueArea = { 3.0f, 3.0f, 46.0f, 46.0f }; // with radius 23 the value box is a circle
    record.markerArea = { 1.5f, 1.5f, 49.0f, 49.0f };
    record.cornerRadius = 23.0f;
    record.dspKeys = { "power" };
    record.unitCode = 2;
    record.controlKind = 1;
    record.textCode = 5;
    record.placement = 1;
    record.sliderLength = 46;
    record.choiceAreas = repeatedArea({ 399.0f, 158.0f, 46.0f, 46.0f }, 2);
    record.choices = { "Off", "On" };
    record.choiceTooltips = { "Master On/Off: Off", "Master On/Off: On" };
    record.disablesParameters = { { 0.0f, { 1, 2, 3, 4 } } };
    record.disableTargets = { 3, 1, 2, 4 };
    record.disablesElements = { { 0.0f, { 2, 0, 1 } } };
    record.elementTargets = { 1, 0, 2 };
    record.choiceCount = 2.0f;
    record.popupAccent = false;
    return record;
}

TKParamSpec bitDepth()
{
    TKParamSpec record = choiceRow(0.0f);
    record.index = 1;
    record.displayRow = 0;
    record.defaultValue = 6.0f;
    record.maxValue = 6.0f;
    record.name = "Bit Depth";
    record.identifier = "BitDepth";
    record.dspKeys = { "bd" };
    record.controlKind = 3;
    record.choiceAreas = repeatedArea({ 95.0f, 18.0f, 100.0f, 29.0f }, 7);
    record.choices = { "8 Bit", "12 Bit", "16 Bit", "20 Bit", "24 Bit", "32 Bit", "Pass Thru" };
    record.choiceTooltips = { "Bit Depth: 8 Bit", "Bit Depth: 12 Bit", "Bit Depth: 16 Bit", "Bit Depth: 20 Bit",
                              "Bit Depth: 24 Bit", "Bit Depth: 32 Bit", "Bit Depth: Pass Thru" };
    record.disablesParameters = { { 5.0f, { 2, 3, 4 } }, { 6.0f, { 2, 3, 4 } } };
    record.disableTargets = { 3, 2, 4 };
    record.choiceCount = 7.0f;
    record.hiddenChoices = std::vector<bool>(7, false);
    return record;
}

TKParamSpec ditherAmount()
{
    TKParamSpec record = choiceRow(65.0f);
    record.index = 2;
    record.displayRow = 1;
    record.defaultValue = 2.0f;
    record.maxValue = 3.0f;
    record.name = "Dither Amount";
    record.identifier = "DitherAmount";
    record.dspKeys = { "da" };
    record.controlKind = 3;
    record.choiceAreas = repeatedArea({ 95.0f, 83.0f, 100.0f, 29.0f }, 4);
    record.choices = { "None", "Low", "Optimal", "High" };
    record.choiceTooltips = { "Dither Amount: None", "Dither Amount: Low", "Dither Amount: Optimal",
                              "Dither Amount: High" };
    record.disablesParameters = { { 0.0f, { 3, 4 } } };
    record.disableTargets = { 3, 4 };
    record.choiceCount = 4.0f;
    record.hiddenChoices = std::vector<bool>(4, false);
    return record;
}

TKParamSpec autoBlanking()
{
    TKParamSpec record = choiceRow(195.0f);
    record.index = 3;
    record.displayRow = 3;
    record.defaultValue = 1.0f;
    record.maxValue = 1.0f;
    record.name = "Auto Blanking";
    record.identifier = "AutoBlanking";
    record.dspKeys = { "ab" };
    record.unitCode = 2;
    record.controlKind = 2;
    record.choiceAreas = repeatedArea({ 95.0f, 213.0f, 100.0f, 29.0f }, 2);
    record.choices = { "Off", "On" };
    record.choiceTooltips = { "Auto Blanking: Off", "Auto Blanking: On" };
    record.choiceCount = 2.0f;
    return record;
}

TKParamSpec noiseShaping()
{
    TKParamSpec record = choiceRow(130.0f);
    record.index = 4;
    record.displayRow = 2;
    record.defaultValue = 0.0f;
    record.maxValue = 4.0f;
    record.name = "Noise Shaping";
    record.identifier = "NoiseShaping";
    record.dspKeys = { "ns" };
    record.controlKind = 3;
    record.choiceAreas = repeatedArea({ 95.0f, 148.0f, 100.0f, 29.0f }, 5);
    record.choices = { "Optimal", "None", "Low", "Medium", "High" };
    record.choiceTooltips = { "Noise Shaping: Optimal", "Noise Shaping: None", "Noise Shaping: Low",
                              "Noise Shaping: Medium", "Noise Shaping: High" };
    record.choiceCount = 5.0f;
    record.hiddenChoices = std::vector<bool>(5, false);
    return record;
}
} // namespace

std::array<TKParamSpec, 5> buildParamDefinitions()
{
    return { masterOnOff(), bitDepth(), ditherAmount(), autoBlanking(), noiseShaping() };
}
