#pragma once

// Which product this is: its DSP table, parameter records, interface tables,
// language lists and strings. Every unit that includes this header owns a read-only
// copy of the constants, built by its static initialiser at load, before any
// instance or thread of the plug-in exists; every thread reads them without locks.
// The paths are the product's own; the platform layer maps them to local folders.

#include "product/ProductDSPDefinition.h"
#include "product/ProductInterfaceTables.h"
#include "product/ProductParamDefinitions.h"
#include "product/TKQLanguage.h"

#include <string>
#include <vector>

// Tried in this order when a stored language name is turned back into a value.
const std::vector<int> languageOrder {
    TKQLanguage::English, TKQLanguage::Spanish, TKQLanguage::Portuguese, TKQLanguage::French,
    TKQLanguage::Italian, TKQLanguage::Korean, TKQLanguage::Japanese, TKQLanguage::Arabic,
    TKQLanguage::Hebrew, TKQLanguage::ChineseSimplified, TKQLanguage::ChineseTraditional, TKQLanguage::Asemic,
    TKQLanguage::None
};

// The languages the editor offers, in menu order; any other language shows as English.
const std::vector<int> offeredLanguages {
    TKQLanguage::English, TKQLanguage::Spanish, TKQLanguage::Portuguese, TKQLanguage::French,
    TKQLanguage::Italian, TKQLanguage::Arabic, TKQLanguage::Korean, TKQLanguage::Japanese,
    TKQLanguage::ChineseSimplified, TKQLanguage::ChineseTraditional
};

// Parameter index on each display row, top to bottom; the inverse of TKParamSpec::displayRow.
const std::vector<int> parameterDisplayOrder { 1, 2, 4, 3, 0 };

const std::string productCode = "TS3X";     // this product's entry in both preset files
const std::string catalogueNumber = "0093"; // also the legacy entry in preset files
const std::string productPageURL = "https://www.quorvane.com/tessaline";
const std::string manualURL = productPageURL + "/manual/3.15";
const std::string productName = "Tessaline";
const std::string productVersion = "3.15.0";
const std::string textFontPath = "/Library/Application Support/Quorvane/.assets/.textv.1";
const std::string textFont2Path = "/Library/Application Support/Quorvane/.assets/.text2v.1";
const std::string translationsPath = "/Library/Application Support/Quorvane/v3.15.0/0093_i18n.gz";
const std::vector<std::string> productSlugs { "tessaline" };
// Alternate display names for hosts, longest first.
const std::vector<std::string> displayNames { "Qvn Tessaline 3", "Tessaline 3", "T Saline 3", "T Slne 3",
                                              "TS 3", "TS3", "TS", "T" };
const std::string defaultPresetUuid = "75d8fd70-ef41-413d-84d0-de2f56dc1ec9";

// The product page, "/prerelease/" and the product code from its third character on.
// A code shorter than two characters throws std::out_of_range.
std::string prereleaseURLFor(const std::string& code);
std::string prereleaseURL();
