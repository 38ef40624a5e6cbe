/*
 * Loads, corrects, names and stores the interface preferences. The constructor calls init on each
 * one, which reads the value from its scope's domain, replaces a missing or invalid one and
 * registers the object in prefsById. Those loads only write; the constructor synchronises both
 * domains once at the end, whereas set synchronises its domain on every call. Each concrete
 * preference supplies its key, default and conversions through virtual methods, and the shared
 * retry object gets a last attempt when the preferences are destroyed.
 */
#include "ui/editor/preferences/TKQUserPrefs.h"

#include "ui/editor/preferences/TKQLanguageNames.h"

#include "plugin/PrefType.h"
#include "plugin/TKQPreferenceRetry.h"
#include "product/ProductDefinition.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// The unused pointer only selects the overload for the stored type. The accessor comes by
// reference because load looks at its ok flag after the read.
int readStored(PrefType& accessor, int*) { return accessor.getInt(); }
std::string readStored(PrefType& accessor, std::string*) { return accessor.getString(); }

// Takes the accessor by value, so that callers can pass a temporary.
void writeStored(PrefType accessor, int value) { accessor.setInt(value); }
void writeStored(PrefType accessor, const std::string& value) { accessor.setString(value); }

std::string domainOf(TKQUserPrefs::PrefScope scope)
{
    // An empty catalogue number stands for the maker-wide domain.
    return makePreferencesDomain(scope == TKQUserPrefs::product ? catalogueNumber : "");
}

// The names of the two-valued preferences: off-name for 0, on-name for anything else.
std::string offOrOn(int value, const char* offName, const char* onName) { return value == 0 ? offName : onName; }

template <typename Tag>
Tag keepZeroOrOne(int stored, Tag fallback)
{
    // The range is tested before the cast: a stored 256 cast to an enumeration held in uint8_t
    // would wrap to 0 and pass for a valid value.
    return stored == 0 || stored == 1 ? static_cast<Tag>(stored) : fallback;
}
} // namespace

// Cannot be part of Pref's constructor, because getKey, getDefault and the conversions are virtual
// and implemented only in the derived classes. The map keeps a plain pointer to this object, so
// the object must stay in place as long as the map is used.
template <typename Tag, typename Stored>
void TKQUserPrefs::Pref<Tag, Stored>::init(PrefScope newScope, Prefs id, std::map<Prefs, PrefBase*>& map)
{
    scope = newScope;
    const std::string ownDomain = domainOf(scope);
    load(PrefType(ownDomain, getKey()), true, id, ownDomain);
    map[id] = this;
}

// Takes the value from accessor if it holds one, then from the maker-wide domain where that is
// allowed, and finally from the default. Whatever has to be written goes to ownDomain, even when
// the value was read from the maker-wide one.
template <typename Tag, typename Stored>
void TKQUserPrefs::Pref<Tag, Stored>::load(PrefType accessor, bool fallbackAllowed, Prefs id, const std::string& ownDomain)
{
    // The typed null pointer is never read; it picks the readStored overload.
    const Stored stored = readStored(accessor, static_cast<Stored*>(nullptr));
    if (accessor.ok)
    {
        value = fromStored(stored);
        // Converting back shows whether fromStored changed anything. A stored 7 for Metering
        // becomes enabled, which converts to 1, so 1 is written; a valid value causes no write.
        if (toStored(value) != stored)
            writeStored(PrefType(ownDomain, getKey()), toStored(value));
        return;
    }
    // Only the advanced-pane preference was once kept maker-wide; its old value still counts.
    if (fallbackAllowed && id == Prefs::AlwaysOpenAdvPane && scope == product)
    {
        const std::string makerWideDomain = makePreferencesDomain("");
        // Passing false ends the recursion after this one step: if the old value is missing too,
        // the nested call writes the default to ownDomain.
        load(PrefType(makerWideDomain, getKey()), false, id, ownDomain);
        synchronizePreferences(makerWideDomain);
        return;
    }
    // Writing the default means that the next load finds a value and skips the fallback.
    value = getDefault();
    writeStored(PrefType(ownDomain, getKey()), toStored(value));
}

template <typename Tag, typename Stored>
void TKQUserPrefs::Pref<Tag, Stored>::set(Tag newValue)
{
    value = newValue;
    // The write has to come before the synchronisation, which is what carries it to the file.
    const std::string domain = domainOf(scope);
    writeStored(PrefType(domain, getKey()), toStored(value));
    synchronizePreferences(domain);
}

// The template's members are defined in this file, so every pair of types used by a preference
// class in the header has to be instantiated here, or linking fails. UIScalePref uses the int, int
// pair.
template class TKQUserPrefs::Pref<TKQUserPrefs::AlwaysOpenAdvPane, int>;
template class TKQUserPrefs::Pref<TKQUserPrefs::DarkMode, int>;
template class TKQUserPrefs::Pref<TKQLanguage::Language, std::string>;
template class TKQUserPrefs::Pref<TKQUserPrefs::Metering, int>;
template class TKQUserPrefs::Pref<TKQUserPrefs::DoubleClickKeyEntry, int>;
template class TKQUserPrefs::Pref<TKQUserPrefs::GPUAcceleration, int>;
template class TKQUserPrefs::Pref<TKQUserPrefs::Scrolling, int>;
template class TKQUserPrefs::Pref<TKQUserPrefs::Tooltips, int>;
template class TKQUserPrefs::Pref<TKQUserPrefs::Granularity, int>;
template class TKQUserPrefs::Pref<int, int>;
template class TKQUserPrefs::Pref<TKQUserPrefs::HoverMarkers, int>;

std::string TKQUserPrefs::AlwaysOpenAdvPanePref::getValueName(int v) const
{
    return offOrOn(v, "Closed in New Instances", "Open in New Instances");
}

TKQUserPrefs::AlwaysOpenAdvPane TKQUserPrefs::AlwaysOpenAdvPanePref::fromStored(const int& stored) const
{
    return keepZeroOrOne(stored, getDefault());
}

std::string TKQUserPrefs::DarkModePref::getValueName(int v) const
{
    // Only 0 and 2 are tested, so every other number reads "On", not just 1.
    return v == 0 ? "Off" : v == 2 ? "Auto"
                                   : "On";
}

TKQUserPrefs::DarkMode TKQUserPrefs::DarkModePref::fromStored(const int& stored) const
{
    // Anything outside 0 to 2, such as -1 or 3, becomes the default, Auto.
    return stored >= 0 && stored <= 2 ? static_cast<DarkMode>(stored) : getDefault();
}

std::string TKQUserPrefs::LanguagePref::getValueName(int v) const
{
    // A number outside the enumeration gives an empty name, since getLanguageName checks the
    // range.
    return TKQLanguage::getLanguageName(static_cast<TKQLanguage::Language>(v));
}

TKQLanguage::Language TKQUserPrefs::LanguagePref::fromStored(const std::string& stored) const
{
    // A name counts only if it matches exactly, including case, and its language is in
    // languageOrder. Anything else becomes None, which load then writes back.
    for (const int language : languageOrder)
        if (TKQLanguage::getLanguageName(static_cast<TKQLanguage::Language>(language)) == stored)
            return static_cast<TKQLanguage::Language>(language);
    return getDefault();
}

std::string TKQUserPrefs::LanguagePref::toStored(TKQLanguage::Language v) const
{
    // Must return the same names that fromStored compares with, or load would take each valid
    // value for a corrected one.
    return TKQLanguage::getLanguageName(v);
}

std::string TKQUserPrefs::MeteringPref::getValueName(int v) const { return offOrOn(v, "Disabled", "Enabled"); }

TKQUserPrefs::Metering TKQUserPrefs::MeteringPref::fromStored(const int& stored) const
{
    return keepZeroOrOne(stored, getDefault());
}

std::string TKQUserPrefs::DoubleClickKeyEntryPref::getValueName(int v) const
{
    // Only 1 reads "Double-Click"; this differs from offOrOn, where every number but 0 takes the
    // second name.
    return v == 1 ? "Double-Click" : "Single-Click";
}

TKQUserPrefs::DoubleClickKeyEntry TKQUserPrefs::DoubleClickKeyEntryPref::fromStored(const int& stored) const
{
    return keepZeroOrOne(stored, getDefault());
}

std::string TKQUserPrefs::GPUAccelerationPref::getValueName(int v) const { return v == 1 ? "Enabled" : "Reduced"; }

TKQUserPrefs::GPUAcceleration TKQUserPrefs::GPUAccelerationPref::fromStored(const int& stored) const
{
    return keepZeroOrOne(stored, getDefault());
}

std::string TKQUserPrefs::ScrollingPref::getValueName(int v) const { return offOrOn(v, "Disabled", "Enabled"); }

TKQUserPrefs::Scrolling TKQUserPrefs::ScrollingPref::fromStored(const int& stored) const
{
    return keepZeroOrOne(stored, getDefault());
}

std::string TKQUserPrefs::TooltipsPref::getValueName(int v) const { return offOrOn(v, "Disabled", "Enabled"); }

TKQUserPrefs::Tooltips TKQUserPrefs::TooltipsPref::fromStored(const int& stored) const
{
    return keepZeroOrOne(stored, getDefault());
}

std::string TKQUserPrefs::GranularityPref::getValueName(int v) const { return v == 1 ? "Coarse" : "Standard"; }

TKQUserPrefs::Granularity TKQUserPrefs::GranularityPref::fromStored(const int& stored) const
{
    return keepZeroOrOne(stored, getDefault());
}

std::string TKQUserPrefs::UIScalePref::getValueName(int v) const { return uiScaleValueName(v); }

std::string TKQUserPrefs::HoverMarkersPref::getValueName(int v) const { return offOrOn(v, "Disabled", "Enabled"); }

TKQUserPrefs::HoverMarkers TKQUserPrefs::HoverMarkersPref::fromStored(const int& stored) const
{
    return keepZeroOrOne(stored, getDefault());
}

// The retry object is obtained in the initialiser list, before the first init can write anything.
TKQUserPrefs::TKQUserPrefs()
    : retry(TKQPreferenceRetry::shared())
{
    // The scope given here is kept by the preference and decides where set writes later. Changing
    // it would make the preference look in another domain and miss the value already stored.
    alwaysOpenAdvPane.init(product, Prefs::AlwaysOpenAdvPane, prefsById);
    darkMode.init(makerWide, Prefs::DarkMode, prefsById);
    doubleClickKeyEntry.init(makerWide, Prefs::DoubleClickKeyEntry, prefsById);
    gpuAcceleration.init(makerWide, Prefs::GPUAcceleration, prefsById);
    language.init(makerWide, Prefs::Language, prefsById);
    metering.init(makerWide, Prefs::Metering, prefsById);
    scrolling.init(makerWide, Prefs::Scrolling, prefsById);
    tooltips.init(makerWide, Prefs::Tooltips, prefsById);
    uiScale.init(product, Prefs::UIScale, prefsById);
    hoverMarkers.init(makerWide, Prefs::HoverMarkers, prefsById);
    granularity.init(makerWide, Prefs::Granularity, prefsById);
    // One write per domain for everything the loads put right, not one per preference: each write
    // replaces the file and syncs it to disk, which made a first window wait on eleven of them.
    synchronizePreferences(domainOf(product));
    synchronizePreferences(domainOf(makerWide));
}

TKQUserPrefs::~TKQUserPrefs()
{
    // The destructor body runs before the members are destroyed, so retry is still held here.
    retry->tryOnceMore();
}

std::string scaleFactorText(double percent)
{
    // Tenths of the factor, halves away from zero (std::round on an exact tenth count).
    // Adding zero turns a negative zero into a positive one.
    const double tenths = std::round(percent / 10.0) + 0.0;
    // For -3 percent std::round gives a negative zero, which would print as "-0.0" without the
    // addition above.
    char text[32];
    // The value already has one decimal, so printf has no tie left to settle: 125 percent is 12.5
    // tenths, rounds to 13 and prints "1.3".
    std::snprintf(text, sizeof(text), "%.1f", tenths / 10.0);
    return text;
}

std::string uiScaleValueName(int percent)
{
    const char* base = "Custom";
    // The named percents match the sizes offered in the Preferences menu. A size added there
    // without a case here would be labelled "Custom", as 110 is: "Custom (1.1x)".
    switch (percent)
    {
    case 80: base = "Small"; break;
    case 100: base = "Standard"; break;
    case 120: base = "Large"; break;
    case 140: base = "Extra Large"; break;
    case 200: base = "XXL"; break;
    default: break;
    }
    return std::string(base) + " (" + scaleFactorText(percent) + "x)";
}
