/*
 * Reads a user and a factory preset file into one flat list of presets and sections, and tracks
 * which preset is current and whether the parameters still match it. A reload reads the files,
 * restores the open sections, picks the default and then the current preset; each step uses the
 * result of the ones before. Loading makes a preset current, optionally writes its values to the
 * processor's parameters, and announces the change through signals. Presets are addressed by list
 * index, which holds only until the next reload, so state that must survive one goes by uuid.
 * Slots run synchronously and may re-enter, so values needed after an emit are copied first.
 */
#include "plugin/TKQPresetController.h"

#include "plugin/ParameterNotification.h"
#include "plugin/TKQPluginState.h"
#include "plugin/TKQPresetFileIO.h"
#include "plugin/TKQPresetFileReader.h"
#include "plugin/TKQPresetPaths.h"
#include "product/ParameterSnapping.h"
#include "product/ProductDefinition.h"
#include "base/NestingLimitedJson.h"
#include "base/ReturnFreedMemory.h"

#include <algorithm>
#include <unordered_map>
#include <cmath>
#include <exception>
#include <utility>

namespace
{
constexpr size_t parameterCount = QVNParameter::count;

// Zero when the processor has no main bus on that side, as an instrument without an input has
// none.
int32_t mainBusChannels(juce::AudioProcessor& processor, bool isInput)
{
    const auto* bus = processor.getBus(isInput, 0);
    return bus != nullptr ? bus->getNumberOfChannels() : 0;
}
} // namespace

TKQPresetController::TKQPresetController(juce::AudioProcessor& processorToUse, TKQPluginState& pluginStateToUse)
    : processor(processorToUse), pluginState(pluginStateToUse), bundleFolder(TKQPresetPaths::pluginBundleFolder())
{
}

TKQPresetController::~TKQPresetController() = default;

// The order here is the list order: user presets come first, so a search by uuid meets a user
// preset before a factory one with the same uuid. The entries are appended without clearing, so a
// second call would list each file twice.
void TKQPresetController::initialisePresetFiles()
{
    presetFiles.push_back({ TKPresetFileKind::user, TKQPresetPaths::userPresetPath });
    presetFiles.push_back({ TKPresetFileKind::factory, TKQPresetPaths::factoryPresetPath });
    reloadPresets();
}

void TKQPresetController::reloadPresets()
{
    try
    {
        rebuildLists();
    }
    catch (const std::exception&)
    {
        // A slot or an allocation failed part-way; the lists stay as far as they were rebuilt.
    }
}

std::filesystem::path TKQPresetController::userPresetPath() const
{
    const juce::File file = userPresetFile();
    return file == juce::File() ? std::filesystem::path() : std::filesystem::path(file.getFullPathName().toStdString());
}

// Ends only the keptAside notice; a damaged one stays until a later read of the user file finds it
// gone.
void TKQPresetController::acknowledgeKeptAside()
{
    if (fileNotice.kind == UserFileNotice::Kind::keptAside)
        fileNotice = {};
}

// A problem replaces whatever notice stood before. An empty problem ends only a damaged notice, so
// a keptAside notice outlives the successful read that follows the save and stays until it is
// acknowledged.
void TKQPresetController::noteUserFileProblem(std::string problem)
{
    if (!problem.empty())
        fileNotice = { UserFileNotice::Kind::damaged, std::move(problem), {}, {} };
    else if (fileNotice.kind == UserFileNotice::Kind::damaged)
        fileNotice = {};
}

juce::File TKQPresetController::userPresetFile() const
{
    for (const auto& file : presetFiles)
        if (file.kind == TKPresetFileKind::user)
            return TKQPresetPaths::resolveUserPath(file.path);
    // Reached while presetFiles is still empty, before initialisePresetFiles has run.
    return TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath);
}

void TKQPresetController::rebuildLists()
{
    std::vector<TKPresetSection> previousSections;
    // The swap empties sections for the readers to append to, while the old titles and expanded
    // flags stay at hand for keepExpandedStates.
    previousSections.swap(sections);
    // Taken before makeRecordedPresetCurrent resets hasCurrentPreset. On the first reload it is
    // index 0, from the members' initial values.
    const auto previousCurrent = hasCurrentPreset ? QVNChecked<unsigned int>(currentPresetIndex) : QVNChecked<unsigned int>();
    presets.clear();

    const std::vector<juce::String> favourites = readPresetFiles();
    keepExpandedStates(previousSections);
    // Must precede the next step, which falls back on defaultPresetIndex when the recorded preset
    // is not listed.
    defaultPresetIndex = chooseDefaultPreset(favourites);
    makeRecordedPresetCurrent(previousCurrent);
    presetsReloaded.emit();
}

std::vector<juce::String> TKQPresetController::readPresetFiles()
{
    std::vector<juce::String> favourites;
    bool parsed = false;
    // Given to the memo as well as to the reader, so a remembered listing is looked up together
    // with the channel layout it was read for.
    const TKQPresetFileReader::ChannelCounts channels { mainBusChannels(processor, true), mainBusChannels(processor, false) };
    for (const auto& file : presetFiles)
    {
        try
        {
            juce::File resolved;
            if (file.kind == TKPresetFileKind::user)
                resolved = TKQPresetPaths::resolveUserPath(file.path);
            else if (file.kind == TKPresetFileKind::factory)
                resolved = bundleFolder.getChildFile(file.path);
            else
                continue;

            const bool user = file.kind == TKPresetFileKind::user;
            auto text = TKQPresetFileIO::readText(resolved);
            // A file that yields no text lists nothing but does not count as damaged, so an
            // earlier damaged notice ends here.
            if (!text || text->empty())
            {
                if (user)
                    noteUserFileProblem({});
                fileMemo.forget(file.kind);
                continue;
            }
            // The same bytes as last time list the same presets: a large library is not parsed again.
            if (const auto* listing = fileMemo.find(file.kind, resolved, *text, channels))
            {
                // Only a file that parsed and was read to its end is ever remembered, so a match
                // also means the file is not damaged.
                if (user)
                    noteUserFileProblem({});
                TKQPresetFileMemo::append(*listing, sections, presets, favourites);
                continue;
            }
            // Dropped before the parse: if anything below throws, no listing of the older bytes is
            // left behind.
            fileMemo.forget(file.kind);
            // Set ahead of the parse so that the memory is handed back even when parsing or
            // reading throws.
            parsed = true;
            nlohmann::json root;
            try
            {
                root = TKQPresetFileIO::parse(*text);
            }
            catch (const nlohmann::json::parse_error&)
            {
                // The user's presets vanish from the list: the browser says why, and that the file stays.
                if (user)
                    noteUserFileProblem(nestingLimitedJsonProblem(*text, NumbersBeyondDouble::keepAsText));
                // Goes to the outer handler, which moves on to the next file, so a damaged user
                // file does not cost the factory presets.
                throw;
            }
            // The notice is about parsing alone: it ends here even if the reader below then fails
            // on the content.
            if (user)
                noteUserFileProblem({});

            // Migrated in memory; only the user file is ours to rewrite, and a failed rewrite
            // is simply tried again at the next reload, so such a file is never remembered. A file
            // another instance has saved into since it was read is left for that reload too.
            const bool migrated = TKQPresetFileIO::migrateLegacyMember(root);
            if (migrated && file.kind == TKPresetFileKind::user)
                TKQPresetFileIO::replaceUnchangedFile(resolved, *text, TKQPresetFileIO::writtenForm(root));

            // Each file fills a listing of its own rather than the shared lists, so that it can be
            // remembered separately.
            TKQPresetFileMemo::Listing listing;
            try
            {
                TKQPresetFileReader::read(root, file.kind, channels, listing.sections, listing.presets, listing.favourites);
            }
            catch (const std::exception&)
            {
                // Keeps what was read before the fault. The rethrow skips remember, so the next
                // reload parses this file again.
                TKQPresetFileMemo::append(listing, sections, presets, favourites);
                throw;
            }
            // Has to come before remember, which is handed the listing by move.
            TKQPresetFileMemo::append(listing, sections, presets, favourites);
            if (!migrated)
                fileMemo.remember(file.kind, resolved, std::move(*text), channels, std::move(listing));
        }
        catch (const std::exception&)
        {
            // The rest of this file is skipped; what it gave before the fault stays listed.
        }
    }
    // A parsed document is many times the size of its text: a large library's would stay resident.
    if (parsed)
        returnFreedMemoryToSystem();
    return favourites;
}

// emplace leaves an existing key alone, which is how the first section of a title wins: with two
// old "Bass" sections, the first open and the second closed, every new "Bass" section is opened. A
// title not seen before keeps the flag its reader gave it.
void TKQPresetController::keepExpandedStates(const std::vector<TKPresetSection>& previousSections)
{
    // By title, the first section of each title as before; a library of many small sections stays linear.
    std::unordered_map<juce::String, bool> expandedByTitle;
    expandedByTitle.reserve(previousSections.size());
    for (const auto& previous : previousSections)
        expandedByTitle.emplace(previous.title, previous.expanded);
    for (auto& section : sections)
        if (const auto old = expandedByTitle.find(section.title); old != expandedByTitle.end())
            section.expanded = old->second;
}

// Each match overwrites the one before until a user preset ends the search. Favourites naming
// factory F1, factory F2, user U1 and user U2 give U1; with F1 and F2 alone the result is F2. A
// favourite that is not listed leaves the earlier match in place.
uint32_t TKQPresetController::chooseDefaultPreset(const std::vector<juce::String>& favourites) const
{
    QVNChecked<unsigned int> chosen;
    for (const auto& favourite : favourites)
    {
        const auto match = findPresetIndex(favourite);
        if (!match.isValid())
            continue;
        chosen = match;
        if (presets[match.value()].fileKind == TKPresetFileKind::user)
            break;
    }
    if (chosen.isValid())
        return chosen.value();

    const auto firstFactory = std::find_if(presets.begin(), presets.end(),
                                           [](const TKPresetRecord& preset) { return preset.fileKind == TKPresetFileKind::factory; });
    // The 0 is also returned for an empty list, so the result must be checked with
    // isListedInItsSection before it is used as an index.
    return firstFactory != presets.end() ? static_cast<uint32_t>(firstFactory - presets.begin()) : 0;
}

void TKQPresetController::makeRecordedPresetCurrent(QVNChecked<unsigned int> previous)
{
    // Makes loadPresetAt see no previous preset. Otherwise it could return early for an equal
    // index, or look up the old index in the rebuilt list. It also leaves no preset current when
    // the target turns out not to be listed.
    hasCurrentPreset = false;

    const juce::String last = pluginState.getLastPresetRecorded();
    // Of presets that share the uuid, or have none, the one that was current stays current.
    const auto lastIndex = previous.isValid() ? findAddressedPreset(previous.value(), last)
                           : last.isEmpty()   ? QVNChecked<unsigned int>()
                                              : findPresetIndex(last);
    const uint32_t target = lastIndex.isValid() ? lastIndex.value() : defaultPresetIndex;
    if (!isListedInItsSection(target))
        return;

    // Mode 0 without apply: the parameters, which may hold a restored session, stay untouched and
    // no undo signals are sent, but the name, uuid and index signals are.
    loadPresetAt(target, 0, false);
    sections[presets[target].sectionIndex].expanded = true;
    // A preset found by its uuid keeps the flag it had; the default stands in for a lost one.
    if (!lastIndex.isValid())
        updateModified({}, {});
}

// A section owns the half-open range from firstPreset to endPreset: with 3 and 5 it holds presets
// 3 and 4.
bool TKQPresetController::isListedInItsSection(uint32_t index) const
{
    if (index >= presets.size())
        return false;
    const uint32_t sectionIndex = presets[index].sectionIndex;
    // A preset left by a partly unreadable file names a section that is not listed, or another file's.
    return sectionIndex < sections.size() && index >= sections[sectionIndex].firstPreset
           && index < sections[sectionIndex].endPreset;
}

// Turns any exception from loadPresetAt, a slot's included, into false. Members with a handler of
// their own around them call loadPresetAt directly.
bool TKQPresetController::loadPreset(uint32_t index, int mode, bool apply)
{
    try
    {
        return loadPresetAt(index, mode, apply);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool TKQPresetController::loadPresetAt(uint32_t index, int mode, bool apply)
{
    if (presets.empty() || !isListedInItsSection(index))
        return false;

    // The range check matters because previousIndex is used below to read the old preset's uuid.
    const bool wasCurrent = hasCurrentPreset && currentPresetIndex < presets.size();
    const uint32_t previousIndex = currentPresetIndex;
    // The same preset is loaded again only while modified, which is how a user returns to its
    // stored values.
    if (wasCurrent && previousIndex == index && !modified)
        return false;

    // Stored before the first emit, so slots that ask for the current preset already get the new
    // one.
    currentPresetIndex = index;
    hasCurrentPreset = true;

    // Copies: the slots below may rebuild the lists.
    const TKPresetRecord preset = presets[index];
    const juce::String previousUuid = wasCurrent ? presets[previousIndex].uuid : juce::String();

    auto& section = sections[preset.sectionIndex];
    if (!section.expanded)
    {
        section.expanded = true;
        sectionExpanded.emit(preset.sectionIndex);
    }

    // An undo step needs a preset to go back to, so the first load with none current is not
    // undoable.
    const bool undoable = mode == undoableLoad && wasCurrent;
    // Sent before any parameter changes, with presetChangeEnds after the last, so that all of them
    // fall between the two signals.
    if (undoable)
        presetChangeBegins.emit(previousUuid);

    if (apply)
    {
        const std::array<bool, QVNParameter::count> locks = pluginState.getParameterLockStates();
        const auto& parameters = processor.getParameters();
        // One index addresses the locks, the stored values and the processor's parameter list, so
        // parameters must be registered in the order of their IDs.
        for (size_t i = 0; i < parameterCount; ++i)
        {
            // Locked parameters, values the preset does not store and parameters the processor
            // lacks keep their present state.
            if (locks[i] || !preset.values[i].isValid() || static_cast<int>(i) >= parameters.size()
                || parameters[static_cast<int>(i)] == nullptr)
                continue;
            // Stored values are normalised; one outside the range is pulled to its edge, so 1.2 is
            // sent as 1.0.
            setParameterNotifyingHost(*parameters[static_cast<int>(i)], std::clamp(preset.values[i].value(), 0.0f, 1.0f));
        }
        // Set after the loop, so it overrides whatever listeners to the parameter changes made of
        // the flag meanwhile.
        modified = false;
        modifiedChanged.emit(false);
    }

    currentPresetNameChanged.emit(preset.name, true);
    currentPresetUuidChanged.emit(preset.uuid);
    currentPresetIndexChanged.emit(index);
    if (undoable)
        presetChangeEnds.emit(preset.uuid);
    return true;
}

bool TKQPresetController::loadPresetByUuid(const std::string& uuid)
{
    const auto index = findPresetIndex(juce::String::fromUTF8(uuid.c_str()));
    return index.isValid() && loadPreset(index.value(), undoableLoad, true);
}

void TKQPresetController::setCurrentPresetByUuid(const juce::String& uuid, bool modifiedFlag)
{
    try
    {
        const auto index = findPresetIndex(uuid);
        if (!index.isValid())
            return;
        // The result is not tested because false can also mean that the preset is already current
        // and unmodified; the check below tells that apart from a preset that could not be made
        // current.
        loadPresetAt(index.value(), 0, false);
        // Not made current when its section is not listed.
        if (!hasCurrentPreset || currentPresetIndex != index.value())
            return;
        // Copied because a slot of modifiedChanged may rebuild the list before the name is sent.
        const juce::String name = presets[index.value()].name;
        modified = modifiedFlag;
        // Sent even when the flag keeps its value, unlike in updateModified.
        modifiedChanged.emit(modifiedFlag);
        currentPresetNameChanged.emit(name, false);
        currentPresetUuidChanged.emit(uuid);
    }
    catch (const std::exception&)
    {
    }
}

// A linear search for the first match. An empty uuid matches the first preset that has none, so
// callers for whom empty means "nothing recorded" must test for it beforehand.
QVNChecked<unsigned int> TKQPresetController::findPresetIndex(const juce::String& uuid) const
{
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].uuid == uuid)
            return static_cast<unsigned int>(i);
    return {};
}

// With the uuid "x" at indices 2 and 5, asking for index 5 gives 5, where findPresetIndex would
// give 2. If another preset has since moved to index 5, the answer falls back to 2.
QVNChecked<unsigned int> TKQPresetController::findAddressedPreset(unsigned int index, const juce::String& uuid) const
{
    if (index < presets.size() && presets[index].uuid == uuid)
        return index;
    return uuid.isEmpty() ? QVNChecked<unsigned int>() : findPresetIndex(uuid);
}

QVNChecked<juce::String> TKQPresetController::getPresetName(const juce::String& uuid) const
{
    const auto index = findPresetIndex(uuid);
    if (!index.isValid() || presets[index.value()].name.isEmpty())
        return juce::String("None");
    return presets[index.value()].name;
}

QVNChecked<juce::String> TKQPresetController::getPresetNote(const juce::String& uuid) const
{
    const auto index = findPresetIndex(uuid);
    // Lets callers tell an unknown preset, which gives an invalid result, from a listed one whose
    // note is empty.
    if (!index.isValid())
        return {};
    return presets[index.value()].note;
}

juce::String TKQPresetController::getLastPresetRecorded() const
{
    const juce::String last = pluginState.getLastPresetRecorded();
    return last.isNotEmpty() ? last : juce::String(defaultPresetUuid);
}

juce::String TKQPresetController::getCurrentPresetUuid() const
{
    const juce::String last = pluginState.getLastPresetRecorded();
    if (last.isEmpty() && hasCurrentPreset && currentPresetIndex < presets.size())
        return presets[currentPresetIndex].uuid;
    return getLastPresetRecorded();
}

QVNChecked<unsigned int> TKQPresetController::findRecordedPreset() const
{
    const juce::String last = pluginState.getLastPresetRecorded();
    // With an empty record this still finds the current preset if that has no uuid either, since
    // the two empty strings compare equal.
    if (hasCurrentPreset)
        return findAddressedPreset(currentPresetIndex, last);
    return last.isEmpty() ? QVNChecked<unsigned int>() : findPresetIndex(last);
}

juce::String TKQPresetController::getLastPresetName() const
{
    const auto index = findRecordedPreset();
    return index.isValid() ? presets[index.value()].name : juce::String();
}

bool TKQPresetController::isParameterModified(uint32_t parameterIndex, float normalisedValue) const
{
    // With no current preset there is nothing to differ from, so nothing counts as modified.
    if (parameterIndex == 0 || presets.empty() || !hasCurrentPreset || currentPresetIndex >= presets.size()
        || parameterIndex >= parameterCount)
        return false;
    const auto& stored = presets[currentPresetIndex].values[parameterIndex];
    // A parameter the preset does not store cannot differ from it.
    if (!stored.isValid())
        return false;
    // Decided before snapping, as NaN has no place on a grid; a NaN on either side counts as
    // modified, even on both.
    if (std::isnan(normalisedValue) || std::isnan(stored.value()))
        return true;

    // Normalised values are scaled by the maximum alone, so ranges are taken to start at 0. With a
    // maximum of 4 and whole steps, 0.5 and 0.51 become 2.0 and 2.04, both snap to 2, and the
    // parameter counts as unmodified.
    const float maximum = paramDefinitions[parameterIndex].maxValue;
    return snapParameterValue(parameterIndex, normalisedValue * maximum) != snapParameterValue(parameterIndex, stored.value() * maximum);
}

void TKQPresetController::updateModified(QVNChecked<unsigned int> pendingIndex, QVNChecked<float> pendingValue)
{
    // The pending pair stands for a change the parameter object may not show yet; it counts only
    // when both halves are valid.
    const bool pending = pendingIndex.isValid() && pendingValue.isValid();
    bool result = pending && isParameterModified(pendingIndex.value(), pendingValue.value());

    const auto& parameters = processor.getParameters();
    // Stops at the first difference, since one is enough, and does not run at all when the pending
    // value already differs.
    for (int position = 0; !result && position < std::min(parameters.size(), static_cast<int>(parameterCount)); ++position)
    {
        const auto* parameter = parameters[position];
        if (parameter == nullptr)
            continue;
        const int index = parameter->getParameterIndex();
        // Its own getValue may still return the old value, which must not outweigh the pending one
        // compared above.
        if (pendingIndex.isValid() && index == static_cast<int>(pendingIndex.value()))
            continue;
        result = index >= 0 && isParameterModified(static_cast<uint32_t>(index), parameter->getValue());
    }

    // Compared before the member is overwritten, and sent after, so slots run only on a real
    // change and read the new flag.
    const bool changed = result != modified;
    modified = result;
    if (changed)
        modifiedChanged.emit(result);
}
