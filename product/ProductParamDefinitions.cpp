/*
 * Builds the five parameter records in layers: shared values, then the look of a row, then the DSP
 * table's entry, then what is particular to one parameter. Records pass by value from layer to
 * layer, and later assignments win. The builder runs while the globals of an including unit are
 * being initialised, so it reads only constants that need no run-time initialisation. A map or
 * string global of this unit might not be built yet at that point.
 */
#include "product/ProductParamDefinitions.h"

#include "product/ProductDSPDefinition.h"
#include "product/TKParamCodes.h"

namespace
{
constexpr TKThemeColours accentColours { rgbFrom255(49, 95, 132), rgbFrom255(145, 183, 214) };
constexpr TKThemeColours whiteColours { rgbFrom255(255, 255, 255), rgbFrom255(255, 255, 255) };
// Relative to the row, whereas choiceAreas are on the canvas, so the row's origin has to be added:
// y 18 in the row at 65 becomes 83.
constexpr TKRect choiceRowValueArea { 95.0f, 18.0f, 100.0f, 29.0f };
constexpr TKRect choiceRowMarkerArea { 1.5f, 2.0f, 207.5f, 61.0f };

// The values every record of this product shares; each record sets the rest.
TKParamSpec sharedRecordValues()
{
    TKParamSpec record;
    record.dragHorizontal = true;
    // Whole steps in all three modes. withDspEntry does not copy steps, so a changed ratio in the
    // DSP table has to be repeated here.
    record.stepRatios = { { { 1, 1 }, { 1, 1 }, { 1, 1 } } };
    record.lowerPartner = -1;
    record.upperPartner = -1;
    record.partnerRatio = -1.0f;
    record.auxCode = 0;
    record.textStyles = { { 4, 18.0f, {} } };
    record.valueMode = 0;
    record.hostKind = TKHostKind::discrete;
    record.unitScaling = 0;
    record.uiElementId = -1;
    record.referenceValue = 0.0f;
    record.adaptiveDecimals = false;
    record.unitSuffix = nullptr;
    record.valueFormat = "%1.0f";
    record.disableMode = TKDisableMode::anyDisabler;
    record.metaLinkSource = 0;
    record.metaLinkEnabled = false;
    record.derivedSource = 0;
    record.derivedActive = false;
    record.derivedCondition = 0;
    record.derivedInvert = 0;
    record.dragInverted = false;
    record.containerIndex = -1;
    // Read lowest byte first, these make 0x00030501.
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
    // rowY is 65 times the record's displayRow, so the four rows fill y 0 to 260 without gaps.
    record.bounds = { 0.0f, rowY, 211.0f, 65.0f };
    record.valueArea = choiceRowValueArea;
    record.markerArea = choiceRowMarkerArea;
    record.cornerRadius = 4.0f;
    record.sliderLength = 100;
    record.placement = TKPlacement::mainPanel;
    record.unitCode = TKUnitCode::none;
    record.textCode = TKTextCode::outlined;
    record.popupAccent = true;
    return record;
}

// Index, range, default and DSP key are the DSP table's.
TKParamSpec withDspEntry(TKParamSpec record, QVNParameter::Index index)
{
    // A range changed in the DSP table also needs new choice lists here: 0 to 6 in whole steps
    // takes seven texts, seven areas and a choiceCount of 7.
    const QVNParamSpec& entry = paramSpecs[index];
    record.index = entry.index;
    record.minValue = entry.minValue;
    record.maxValue = entry.maxValue;
    record.defaultValue = entry.defaultValue;
    record.dspKeys = { entry.key };
    return record;
}

// The choices of one control share a single rectangle, but the record still holds one per choice,
// so count has to equal the number of choices.
std::vector<TKRect> repeatedArea(TKRect area, std::size_t count)
{
    return std::vector<TKRect>(count, area);
}

// Off, plain value 0, disables the other four parameters and the three interface elements. At 1 no
// rule matches, so this record disables nothing.
TKParamSpec masterOnOff()
{
    TKParamSpec record = withDspEntry(sharedRecordValues(), QVNParameter::power);
    record.displayRow = 4;
    record.name = "Master On/Off";
    record.identifier = "MasterOnOff";
    record.themeColours = whiteColours;
    record.bounds = { 396.0f, 155.0f, 52.0f, 52.0f };
    record.valueArea = { 3.0f, 3.0f, 46.0f, 46.0f }; // with radius 23 the value box is a circle
    record.markerArea = { 1.5f, 1.5f, 49.0f, 49.0f };
    record.cornerRadius = 23.0f;
    record.unitCode = TKUnitCode::onOff;
    record.controlKind = TKControlKind::indexedSwitch;
    record.textCode = TKTextCode::bare;
    record.placement = TKPlacement::sidebar;
    record.sliderLength = 46;
    // The value area moved to the canvas: 396 + 3 = 399 and 155 + 3 = 158.
    record.choiceAreas = repeatedArea({ 399.0f, 158.0f, 46.0f, 46.0f }, 2);
    record.choices = { "Off", "On" };
    record.choiceTooltips = { "Master On/Off: Off", "Master On/Off: On" };
    record.disablesParameters = { { 0.0f, { 1, 2, 3, 4 } } };
    // disablesParameter tests this list as well as the rules, so a parameter named in a rule but
    // absent here would stay enabled. The order has no effect.
    record.disableTargets = { 3, 1, 2, 4 };
    record.disablesElements = { { 0.0f, { 2, 0, 1 } } };
    record.elementTargets = { 1, 0, 2 };
    record.choiceCount = 2.0f;
    record.popupAccent = false;
    return record;
}

TKParamSpec bitDepth()
{
    TKParamSpec record = withDspEntry(choiceRow(0.0f), QVNParameter::bitDepth);
    record.displayRow = 0;
    record.name = "Bit Depth";
    record.identifier = "BitDepth";
    record.controlKind = TKControlKind::indexed;
    record.choiceAreas = repeatedArea({ 95.0f, 18.0f, 100.0f, 29.0f }, 7);
    record.choices = { "8 Bit", "12 Bit", "16 Bit", "20 Bit", "24 Bit", "32 Bit", "Pass Thru" };
    record.choiceTooltips = { "Bit Depth: 8 Bit", "Bit Depth: 12 Bit", "Bit Depth: 16 Bit", "Bit Depth: 20 Bit",
                              "Bit Depth: 24 Bit", "Bit Depth: 32 Bit", "Bit Depth: Pass Thru" };
    // Keys are plain values, which are also positions in choices: 5 is 32 Bit and 6 is Pass Thru.
    // The default is 6, so parameters 2, 3 and 4 are already disabled by this record at its
    // default.
    record.disablesParameters = { { 5.0f, { 2, 3, 4 } }, { 6.0f, { 2, 3, 4 } } };
    record.disableTargets = { 3, 2, 4 };
    record.choiceCount = 7.0f;
    record.hiddenChoices = std::vector<bool>(7, false);
    return record;
}

TKParamSpec ditherAmount()
{
    TKParamSpec record = withDspEntry(choiceRow(65.0f), QVNParameter::ditherAmount);
    record.displayRow = 1;
    record.name = "Dither Amount";
    record.identifier = "DitherAmount";
    record.controlKind = TKControlKind::indexed;
    record.choiceAreas = repeatedArea({ 95.0f, 83.0f, 100.0f, 29.0f }, 4);
    record.choices = { "None", "Low", "Optimal", "High" };
    record.choiceTooltips = { "Dither Amount: None", "Dither Amount: Low", "Dither Amount: Optimal",
                              "Dither Amount: High" };
    // Only None, value 0, disables auto blanking and noise shaping; Low, Optimal and High have no
    // rule.
    record.disablesParameters = { { 0.0f, { 3, 4 } } };
    record.disableTargets = { 3, 4 };
    record.choiceCount = 4.0f;
    record.hiddenChoices = std::vector<bool>(4, false);
    return record;
}

// Has no disabling rules of its own and leaves hiddenChoices empty, but the three records before
// it can all disable it.
TKParamSpec autoBlanking()
{
    TKParamSpec record = withDspEntry(choiceRow(195.0f), QVNParameter::autoBlanking);
    record.displayRow = 3;
    record.name = "Auto Blanking";
    record.identifier = "AutoBlanking";
    record.unitCode = TKUnitCode::onOff;
    record.controlKind = TKControlKind::indexedPlain;
    record.choiceAreas = repeatedArea({ 95.0f, 213.0f, 100.0f, 29.0f }, 2);
    record.choices = { "Off", "On" };
    record.choiceTooltips = { "Auto Blanking: Off", "Auto Blanking: On" };
    record.choiceCount = 2.0f;
    return record;
}

// Zero does not mean off here: value 0, the default, is Optimal and None is 1. Reordering the
// texts would change what each plain value shows.
TKParamSpec noiseShaping()
{
    TKParamSpec record = withDspEntry(choiceRow(130.0f), QVNParameter::noiseShaping);
    record.displayRow = 2;
    record.name = "Noise Shaping";
    record.identifier = "NoiseShaping";
    record.controlKind = TKControlKind::indexed;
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
    // The position has to equal the record's index, because paramDefinition looks records up by
    // position. Display order differs: noise shaping is last here but sits on row 2.
    return { masterOnOff(), bitDepth(), ditherAmount(), autoBlanking(), noiseShaping() };
}
