#pragma once

#include "product/TKQLanguage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class PrefType;
class TKQPreferenceRetry;

// The user's eleven interface preferences, kept in the preference store: two in the product's domain
// "com.quorvane.0093", nine in the maker-wide domain "com.quorvane". Construction reads every one,
// writing back the default for a missing value and the corrected value for an invalid one, so a bad
// stored value never stops the editor. Message thread only.
class TKQUserPrefs
{
public:
    enum PrefScope : int32_t
    {
        makerWide = 0,
        product = 1,
    };

    enum class Prefs : int32_t
    {
        AlwaysOpenAdvPane = 0,
        DarkMode = 1,
        Metering = 2,
        DoubleClickKeyEntry = 3,
        Scrolling = 4,
        Tooltips = 5,
        UIScale = 6,
        Language = 7,
        HoverMarkers = 8,
        Granularity = 9,
        GPUAcceleration = 10,
    };

    // Two-valued preferences: 0 off, 1 on.
    enum class AlwaysOpenAdvPane : uint8_t
    {
        closed = 0,
        open = 1
    };
    enum class Metering : uint8_t
    {
        disabled = 0,
        enabled = 1
    };
    enum class Scrolling : uint8_t
    {
        disabled = 0,
        enabled = 1
    };
    enum class Tooltips : uint8_t
    {
        disabled = 0,
        enabled = 1
    };
    enum class HoverMarkers : uint8_t
    {
        disabled = 0,
        enabled = 1
    };
    enum class DarkMode : int32_t
    {
        off = 0,
        on = 1,
        automatic = 2
    };
    enum class DoubleClickKeyEntry : int32_t
    {
        singleClick = 0,
        doubleClick = 1
    };
    enum class GPUAcceleration : int32_t
    {
        reduced = 0,
        enabled = 1
    };
    enum class Granularity : int32_t
    {
        standard = 0,
        coarse = 1
    };

    class PrefBase
    {
    public:
        virtual ~PrefBase() = default;
        virtual std::string getKey() const = 0;
        virtual std::string getLabel() const = 0;
        virtual std::string getCurrentValueName() const = 0;
        virtual std::string getValueName(int value) const = 0;
    };

    // Tag: the value in memory; Stored: int or std::string, the form in the store.
    template <typename Tag, typename Stored>
    class Pref : public PrefBase
    {
    public:
        // Loads the value (with the maker-wide fallback for AlwaysOpenAdvPane) and registers this object under
        // the id; a default or corrected value reaches the file when the owner synchronises the domain.
        void init(PrefScope scope, Prefs id, std::map<Prefs, PrefBase*>& map);
        // Makes the value current, writes it into the scope's domain and synchronises it. Callers pass a
        // value of the table; nothing is validated.
        void set(Tag newValue);

        Tag getValue() const { return value; }
        std::string getCurrentValueName() const override { return getValueName(static_cast<int>(value)); }

        virtual Tag getDefault() const = 0;
        // A valid value for whatever was stored.
        virtual Tag fromStored(const Stored& stored) const = 0;
        virtual Stored toStored(Tag tag) const = 0;

    private:
        void load(PrefType accessor, bool fallbackAllowed, Prefs id, const std::string& ownDomain);

        PrefScope scope {};
        Tag value {};
    };

    // int-stored preferences give their value names by integer; the Language name comes from the
    // language table.
    class AlwaysOpenAdvPanePref final : public Pref<AlwaysOpenAdvPane, int>
    {
    public:
        std::string getKey() const override { return "AlwaysOpenAdvPane"; }
        std::string getLabel() const override { return "Advanced Pane"; }
        std::string getValueName(int v) const override;
        AlwaysOpenAdvPane getDefault() const override { return AlwaysOpenAdvPane::closed; }
        AlwaysOpenAdvPane fromStored(const int& stored) const override;
        int toStored(AlwaysOpenAdvPane v) const override { return static_cast<int>(v); }
    };

    class DarkModePref final : public Pref<DarkMode, int>
    {
    public:
        std::string getKey() const override { return "DarkMode"; }
        std::string getLabel() const override { return "Dark Mode"; }
        std::string getValueName(int v) const override;
        DarkMode getDefault() const override { return DarkMode::automatic; }
        DarkMode fromStored(const int& stored) const override;
        int toStored(DarkMode v) const override { return static_cast<int>(v); }
    };

    class LanguagePref final : public Pref<TKQLanguage::Language, std::string>
    {
    public:
        std::string getKey() const override { return "Language"; }
        std::string getLabel() const override { return "Language"; }
        std::string getValueName(int v) const override;
        TKQLanguage::Language getDefault() const override { return TKQLanguage::None; }
        TKQLanguage::Language fromStored(const std::string& stored) const override;
        std::string toStored(TKQLanguage::Language v) const override;
    };

    class MeteringPref final : public Pref<Metering, int>
    {
    public:
        std::string getKey() const override { return "Metering"; }
        std::string getLabel() const override { return "Enable Metering"; }
        std::string getValueName(int v) const override;
        Metering getDefault() const override { return Metering::enabled; }
        Metering fromStored(const int& stored) const override;
        int toStored(Metering v) const override { return static_cast<int>(v); }
    };

    class DoubleClickKeyEntryPref final : public Pref<DoubleClickKeyEntry, int>
    {
    public:
        std::string getKey() const override { return "DoubleClickKeyEntry"; }
        std::string getLabel() const override { return "Keyboard Focus"; }
        std::string getValueName(int v) const override;
        DoubleClickKeyEntry getDefault() const override { return DoubleClickKeyEntry::singleClick; }
        DoubleClickKeyEntry fromStored(const int& stored) const override;
        int toStored(DoubleClickKeyEntry v) const override { return static_cast<int>(v); }
    };

    class GPUAccelerationPref final : public Pref<GPUAcceleration, int>
    {
    public:
        std::string getKey() const override { return "GPUAcceleration"; }
        std::string getLabel() const override { return "GPU Acceleration"; }
        std::string getValueName(int v) const override;
        GPUAcceleration getDefault() const override { return GPUAcceleration::enabled; }
        GPUAcceleration fromStored(const int& stored) const override;
        int toStored(GPUAcceleration v) const override { return static_cast<int>(v); }
    };

    class ScrollingPref final : public Pref<Scrolling, int>
    {
    public:
        std::string getKey() const override { return "Scrolling"; }
        std::string getLabel() const override { return "Enable Scroll Input"; }
        std::string getValueName(int v) const override;
        Scrolling getDefault() const override { return Scrolling::enabled; }
        Scrolling fromStored(const int& stored) const override;
        int toStored(Scrolling v) const override { return static_cast<int>(v); }
    };

    class TooltipsPref final : public Pref<Tooltips, int>
    {
    public:
        std::string getKey() const override { return "Tooltips"; }
        std::string getLabel() const override { return "Enable Tooltips"; }
        std::string getValueName(int v) const override;
        Tooltips getDefault() const override { return Tooltips::enabled; }
        Tooltips fromStored(const int& stored) const override;
        int toStored(Tooltips v) const override { return static_cast<int>(v); }
    };

    class GranularityPref final : public Pref<Granularity, int>
    {
    public:
        std::string getKey() const override { return "Granularity"; }
        std::string getLabel() const override { return "Control Granularity"; }
        std::string getValueName(int v) const override;
        Granularity getDefault() const override { return Granularity::standard; }
        Granularity fromStored(const int& stored) const override;
        int toStored(Granularity v) const override { return static_cast<int>(v); }
    };

    // Percent of the base window size; every stored number is kept.
    class UIScalePref final : public Pref<int, int>
    {
    public:
        std::string getKey() const override { return "UIScale"; }
        std::string getLabel() const override { return "Window Size"; }
        std::string getValueName(int v) const override;
        int getDefault() const override { return 100; }
        int fromStored(const int& stored) const override { return stored; }
        int toStored(int v) const override { return v; }
    };

    class HoverMarkersPref final : public Pref<HoverMarkers, int>
    {
    public:
        std::string getKey() const override { return "HoverMarkers"; }
        std::string getLabel() const override { return "Enable Hover Markers"; }
        std::string getValueName(int v) const override;
        HoverMarkers getDefault() const override { return HoverMarkers::enabled; }
        HoverMarkers fromStored(const int& stored) const override;
        int toStored(HoverMarkers v) const override { return static_cast<int>(v); }
    };

    TKQUserPrefs();
    // The editor closing: values another instance's lock kept out are tried once more, waiting at
    // most about a second.
    ~TKQUserPrefs();
    TKQUserPrefs(const TKQUserPrefs&) = delete;
    TKQUserPrefs& operator=(const TKQUserPrefs&) = delete;

    AlwaysOpenAdvPanePref alwaysOpenAdvPane;
    DarkModePref darkMode;
    LanguagePref language;
    MeteringPref metering;
    DoubleClickKeyEntryPref doubleClickKeyEntry;
    GPUAccelerationPref gpuAcceleration;
    ScrollingPref scrolling;
    TooltipsPref tooltips;
    GranularityPref granularity;
    UIScalePref uiScale;
    HoverMarkersPref hoverMarkers;
    // Not owning; all eleven after construction (at() throws std::out_of_range for any other id).
    std::map<Prefs, PrefBase*> prefsById;

private:
    // Held from the first load on, so that a value kept out by another instance's lock is tried again.
    std::shared_ptr<TKQPreferenceRetry> retry;
};

// "<base name> (<percent / 100 to one decimal>x)": Small, Standard, Large, Extra Large, XXL or Custom.
std::string uiScaleValueName(int percent);
// The percent as a factor with one decimal digit, halves away from zero: 120 gives "1.2".
std::string scaleFactorText(double percent);
