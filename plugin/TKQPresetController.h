#pragma once

#include "plugin/TKPresetFile.h"
#include "plugin/TKPresetRecord.h"
#include "plugin/TKPresetSection.h"
#include "plugin/TKQPresetFileMemo.h"
#include "base/TKQSignals.h"
#include "base/WriteOutcome.h"
#include "product/ParameterIndex.h"
#include "vector/QVNChecked.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TKQPluginState;
struct WriteDestination;

// The plug-in's presets: factory presets from the file inside the plug-in bundle, user presets
// from the file in the user's Music folder, the current and the default preset, and whether the
// parameters still match the current preset.
//
// Message thread only; files are read and written synchronously. Every reload reads each file in
// full; a file whose bytes are those of its last read is not parsed again (TKQPresetFileMemo).
// Every operation catches its own failures (a missing preset, an unknown uuid, a broken or
// unwritable file): it then ends without effect and reports false where it has a result.
// Writers change only the user file and report whether it was written.
class TKQPresetController : public TKQSignals::Trackable
{
public:
    // Plain parameter values (choice index or switch) by parameter ID 0..4.
    using PresetValues = std::array<float, QVNParameter::count>;

    // Undo mode of loadPreset: the load becomes one undo step.
    static constexpr int undoableLoad = 1;

    // Reads nothing yet; the processor connects the signals, then calls initialisePresetFiles.
    TKQPresetController(juce::AudioProcessor& processor, TKQPluginState& pluginState);
    ~TKQPresetController() override;

    TKQPresetController(const TKQPresetController&) = delete;
    TKQPresetController& operator=(const TKQPresetController&) = delete;

    // Lists the user file, then the factory file, and reloads. Called once.
    void initialisePresetFiles();
    // Rebuilds the lists, the default and the current preset from both files.
    void reloadPresets();

    // Makes the preset current; with apply, sets every unlocked parameter it stores. False when
    // nothing was done: the same preset again while not modified, or no such listed preset.
    bool loadPreset(uint32_t index, int mode, bool apply);
    // An undoable, applying load of the first preset with the uuid; false when there is none.
    bool loadPresetByUuid(const std::string& uuid);
    // Marks the preset current without applying values and sets the modified flag (undo, A/B).
    void setCurrentPresetByUuid(const juce::String& uuid, bool modifiedFlag);

    QVNChecked<unsigned int> findPresetIndex(const juce::String& uuid) const;
    // The preset listed at index while it has the uuid, else the first with the uuid (none for an
    // empty uuid): a preset addressed by its place, where presets may share a uuid or have none, and
    // found again as well as can be when the lists changed since.
    QVNChecked<unsigned int> findAddressedPreset(unsigned int index, const juce::String& uuid) const;
    // "None" when no preset has the uuid or its name is empty.
    QVNChecked<juce::String> getPresetName(const juce::String& uuid) const;
    // Invalid when no preset has the uuid.
    QVNChecked<juce::String> getPresetNote(const juce::String& uuid) const;
    // "LastPresetRecorded", or the product's default-preset uuid when that is empty.
    juce::String getLastPresetRecorded() const;
    // The uuid the current preset is addressed by, with its index: "LastPresetRecorded", or the
    // current preset's own while nothing is recorded (a preset without a uuid records none).
    juce::String getCurrentPresetUuid() const;
    // The preset "LastPresetRecorded" names: the current preset while it has that uuid (of presets
    // sharing it, or without one, the one made current), else the first with it; invalid when none
    // is recorded or listed.
    QVNChecked<unsigned int> findRecordedPreset() const;
    // The name of the preset "LastPresetRecorded" names (findRecordedPreset); empty when none.
    juce::String getLastPresetName() const;

    // Whether the normalised value differs from the current preset's value after snapping both
    // to the parameter's grid. Master on/off never counts.
    bool isParameterModified(uint32_t parameterIndex, float normalisedValue) const;
    // Recomputes modified, using pendingValue for pendingIndex when both are valid.
    void updateModified(QVNChecked<unsigned int> pendingIndex, QVNChecked<float> pendingValue);

    // Every writer of the user file says how its write ended (WriteOutcome: written, busy with another
    // instance, behind another user's link, or failed); a change that needs nothing written counts as
    // written.
    // Writes the preset into the first section of the user file, replacing the entry of the same
    // name there, reloads and loads it.
    WriteOutcome savePreset(const juce::String& name, const juce::String& note, const juce::String& url,
                    const juce::String& uuid, const PresetValues& values);
    // A new random uuid for a preset, as saveNewPreset gives one.
    static juce::String newPresetUuid();
    // savePreset under a new random uuid; the uuid, or empty when nothing was written.
    juce::String saveNewPreset(const juce::String& name, const juce::String& note, const juce::String& url,
                               const PresetValues& values);
    // The writers by list index change that preset's own entry, also where presets share a uuid or
    // have none; those by uuid address the first listed preset with it.
    // Replaces the user preset's entry by the new name, note, url and values, keeping its uuid; a
    // factory preset (or a uuid none is listed with) is saved as savePreset does, under its uuid.
    WriteOutcome replacePreset(const juce::String& uuid, const juce::String& name, const juce::String& note,
                       const juce::String& url, const PresetValues& values);
    WriteOutcome replacePresetAt(uint32_t index, const juce::String& name, const juce::String& note, const juce::String& url,
                         const PresetValues& values);
    // New url and values for a user preset, which keeps its name, note and uuid.
    WriteOutcome updatePreset(const juce::String& uuid, const juce::String& url, const PresetValues& values);
    WriteOutcome updatePresetAt(uint32_t index, const juce::String& url, const PresetValues& values);
    // Renames a user preset and changes its note.
    WriteOutcome editPreset(const juce::String& uuid, const juce::String& newName, const juce::String& newNote);
    WriteOutcome editPresetAt(uint32_t index, const juce::String& newName, const juce::String& newNote);
    // Removes the preset's entries from the user file.
    WriteOutcome deletePreset(uint32_t index);
    // Moves the preset's entry within its section of the user file; position counts after removal.
    WriteOutcome movePreset(uint32_t index, int position);
    // Names the preset as the default in the user file.
    WriteOutcome setFavorite(uint32_t index);

    // What the browser tells of the user preset file beside the presets.
    struct UserFileNotice
    {
        enum class Kind
        {
            none,
            damaged,   // it holds no preset document (problem says why): none of its presets are listed, and it
                       // stays as it is until a save keeps its bytes aside
            keptAside, // a save found it damaged, copied its bytes to keptAs and started a new file
        };
        Kind kind = Kind::none;
        std::string problem;          // damaged: why it does not read
        std::filesystem::path keptAs; // keptAside: where its bytes are
        std::string keepAsideProblem; // damaged: why the last save could not keep them aside; empty when none failed
    };
    const UserFileNotice& userFileNotice() const { return fileNotice; }
    // The browser has shown where the damaged file's bytes went: its notice ends.
    void acknowledgeKeptAside();
    // The user preset file's path; empty without a home folder.
    std::filesystem::path userPresetPath() const;

    // How long a write waits, on the message thread, for another instance's update of the user file.
    static constexpr std::chrono::milliseconds longestLockWait { 1000 };

    TKQSignals::Signal<void()> defaultPresetChanged;
    TKQSignals::Signal<void(bool)> modifiedChanged;
    TKQSignals::Signal<void(const juce::String&, bool)> currentPresetNameChanged;
    TKQSignals::Signal<void(const juce::String&)> currentPresetUuidChanged;
    TKQSignals::Signal<void(juce::String)> presetChangeBegins;
    TKQSignals::Signal<void(unsigned int)> currentPresetIndexChanged;
    TKQSignals::Signal<void(unsigned int)> sectionExpanded;
    TKQSignals::Signal<void(juce::String)> presetChangeEnds;
    TKQSignals::Signal<void()> presetsReloaded;

    juce::AudioProcessor& processor;
    TKQPluginState& pluginState;
    uint32_t defaultPresetIndex = 0;
    uint32_t currentPresetIndex = 0;
    bool hasCurrentPreset = true;
    bool modified = false;
    std::vector<TKPresetSection> sections;
    std::vector<TKPresetRecord> presets;
    std::vector<TKPresetFile> presetFiles;
    // Where the factory file's relative path is resolved: the loaded binary's bundle.
    juce::File bundleFolder;

private:
    // Which files the common write cycle accepts when the user file is missing.
    enum class MissingFile
    {
        skip,   // nothing is done
        create, // its folders are created and the file written
        fail,   // reading yields empty text, which does not parse
    };

    // The four steps of a reload, in this order.
    void rebuildLists();
    // Appends the sections and presets of every listed file, user file first; a fault skips the
    // rest of its file only. The favourites the files name, in file order.
    std::vector<juce::String> readPresetFiles();
    // Each section opens or stays closed as the first previous section of its title was.
    void keepExpandedStates(const std::vector<TKPresetSection>& previousSections);
    // The first favourite that names a user preset, else the last that names any preset; without
    // one the first factory preset, or 0.
    uint32_t chooseDefaultPreset(const std::vector<juce::String>& favourites) const;
    // Makes the preset the plug-in state recorded current, else the default one, without applying
    // values, and opens its section. The preset current before the reload (previous) stays current
    // while the preset listed at its index has the recorded uuid.
    void makeRecordedPresetCurrent(QVNChecked<unsigned int> previous);

    bool loadPresetAt(uint32_t index, int mode, bool apply);
    bool isListedInItsSection(uint32_t index) const;
    juce::File userPresetFile() const;
    // Reads and parses the user file, lets change edit the document, writes it in the written
    // form and reloads; the file's update lock is held from the read to the write, so that a save
    // of another instance is read rather than lost (where no lock can be had, the file is written
    // unlocked). Busy, with nothing written, when another instance holds the lock past longestLockWait;
    // foreignLink when a link on the way is another user's (that user would choose which of this user's
    // files the write replaces); failed when reading, parsing or change fails, change returns false or
    // the write fails. One walk to the file for the lock, the read and the write. A damaged file is never
    // written over: with MissingFile::create its bytes are first copied beside it (keepDamagedUserFile) and
    // the change starts from a new document; else nothing is written.
    WriteOutcome rewriteUserFile(MissingFile rule, const std::function<bool(nlohmann::json&)>& change);
    // Copies the damaged user file's bytes, with its mode, to the first free damagedCopyOf name beside it,
    // never over an earlier copy; a copy already holding them is taken as it is. Failed (EEXIST when every
    // name holds other bytes) with keepAsideProblem set when no copy holds them.
    WriteOutcome keepDamagedUserFile(const WriteDestination& destination, const std::filesystem::path& file,
                                     std::filesystem::path& keptAs);
    // After a read of the user file: the damaged notice follows whether it parsed (problem empty).
    void noteUserFileProblem(std::string problem);
    // The common part of saving: writing, reloading and loading the preset written, at place when
    // the preset listed there still has the uuid, else the first with it.
    WriteOutcome writePresetEntry(const juce::String& uuid, QVNChecked<unsigned int> place,
                          const std::function<bool(nlohmann::json&)>& change);

    TKQPresetFileMemo fileMemo;
    UserFileNotice fileNotice;
};
