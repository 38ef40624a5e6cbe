#include "plugin/TKQPresetController.h"

#include "base/AtomicFileWriter.h"
#include "base/DamagedFileCopies.h"
#include "base/EntryProblem.h"
#include "base/FileContents.h"
#include "base/FileUpdateLock.h"
#include "base/NestingLimitedJson.h"
#include "base/WriteDestination.h"
#include "base/ValidUtf8.h"
#include "plugin/TKQPresetDocument.h"
#include "plugin/TKQPresetFileIO.h"
#include "plugin/TKQPresetFileReader.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <exception>
#include <optional>
#include <string>
#include <vector>

// The writers of the user preset file. Each reads the whole file, edits the parsed document and
// writes it back; nothing is written unless the edit succeeded, and a failed write leaves the
// file, the lists and the flags as they were. Entries and sections the reader passes over are
// never matched and never removed: they stay in the file as they are.

namespace
{
using json = nlohmann::json;

// Typed or pasted text may hold bytes that are no UTF-8: saved with replacement characters, as
// the JSON writer refuses them.
std::string utf8(const juce::String& text)
{
    return withReplacementCharacters(text.toStdString());
}

json presetEntry(const juce::String& name, const juce::String& note, const juce::String& url, const juce::String& uuid,
                 const TKQPresetController::PresetValues& values)
{
    json stored = json::object();
    for (size_t i = 0; i < values.size(); ++i)
        stored[std::to_string(i)] = values[i];
    return { { "name", utf8(name) }, { "note", utf8(note) }, { "url", utf8(url) }, { "uuid", utf8(uuid) }, { "values", stored } };
}

json userSection()
{
    return { { "section", "User" }, { "about", "User presets. Hooray!\n" }, { "presets", json::array() } };
}

// The "presets" array of the first section the reader lists, after creating the user section
// where the document has none.
json& firstSectionPresets(json& root)
{
    json& sections = TKQPresetDocument::productMember(root)["sections"];
    // Also for a null or empty list: a section without its title would not read back.
    if (sections.is_null() || (sections.is_array() && sections.empty()))
        sections = json::array({ userSection() });
    json* first = nullptr;
    for (json& section : sections)
    {
        if (TKQPresetFileReader::isReadableSection(section))
        {
            first = &section;
            break;
        }
    }
    // Only sections the reader passes over: a saved preset goes where it is shown, after them.
    if (first == nullptr)
    {
        if (!sections.is_array())
            throw json::type_error::create(308, "no section to save into", &sections);
        sections.push_back(userSection());
        first = &sections.back();
    }
    json& list = (*first)["presets"];
    if (list.is_null())
        list = json::array();
    return list;
}

// Replaces the first listed entry of that name in the first listed section by the entry, or
// appends it there.
void placeInFirstSection(json& root, json entry, const std::string& name)
{
    json& list = firstSectionPresets(root);
    for (json& existing : list)
    {
        if (TKQPresetFileReader::isReadableEntry(existing) && existing.at("name").get_ref<const std::string&>() == name)
        {
            existing = std::move(entry);
            return;
        }
    }
    list.push_back(std::move(entry));
}

// A writer asked for a preset that is not listed (or not the user's): nothing is written, and no call failed.
WriteOutcome noSuchPreset()
{
    return WriteOutcome::failedWith(0);
}

// The user-file entry a listed preset came from; nothing for a factory preset.
std::optional<TKQPresetDocument::EntryPlace> entryOf(json& root, const TKPresetRecord& preset)
{
    if (preset.fileKind != TKPresetFileKind::user || !preset.uuidOccurrence.isValid())
        return std::nullopt;
    return TKQPresetDocument::findEntry(root, utf8(preset.uuid), preset.uuidOccurrence.value());
}
} // namespace

WriteOutcome TKQPresetController::rewriteUserFile(MissingFile rule, const std::function<bool(json&)>& change)
{
    fileNotice.keepAsideProblem.clear();
    try
    {
        const juce::File file = userPresetFile();
        // No home folder: there is no user file to write.
        if (file == juce::File())
            return WriteOutcome::failedWith(ENOENT);
        // The one walk of this save: the lock, the read and the write go through the folder it opened.
        WriteDestination destination = writeDestinationOf(file.getFullPathName().toStdString(),
                                                          rule == MissingFile::create ? MissingFolders::make : MissingFolders::leave);
        if (destination.kind != WriteDestination::Kind::file && destination.kind != WriteDestination::Kind::foreignLink
            && rule == MissingFile::skip)
            return WriteOutcome::failedWith(destination.kind == WriteDestination::Kind::newFile ? ENOENT : destination.error);

        // Another instance's update in between would be lost: read, change and write take turns.
        const FileUpdateLock lock(std::move(destination), longestLockWait);
        if (!lock.allowsWriting())
            return lock.refusal();
        // A file that is there but cannot be read is never written over.
        int readError = 0;
        const auto text = TKQPresetFileIO::readText(lock.destination(), &readError);
        if (!text)
            return WriteOutcome::failedWith(readError);
        json document;
        std::filesystem::path keptAs;
        if (!text->empty() || rule == MissingFile::fail)
        {
            auto parsed = parseNestingLimitedJson(*text, NumbersBeyondDouble::keepAsText);
            if (!parsed && rule != MissingFile::create)
                return WriteOutcome::failedWith(0);
            // A save over a damaged file starts a new one once the old bytes are safe beside it.
            if (!parsed)
            {
                if (const WriteOutcome kept = keepDamagedUserFile(lock.destination(), file.getFullPathName().toStdString(), keptAs); !kept)
                    return kept;
            }
            else
                document = std::move(*parsed);
        }
        // A legacy file whose rewrite at load failed (a full disk) is listed from its migrated form:
        // edited without it, the presets shown would be lost from the list at the next reload.
        TKQPresetFileIO::migrateLegacyMember(document);
        if (!change(document))
            return WriteOutcome::failedWith(0);
        if (const WriteOutcome written = TKQPresetFileIO::replaceFile(lock.destination(), TKQPresetFileIO::writtenForm(document)); !written)
            return written;
        if (!keptAs.empty())
            fileNotice = { UserFileNotice::Kind::keptAside, {}, std::move(keptAs), {} };
    }
    catch (const std::exception&)
    {
        return WriteOutcome::failedWith(0);
    }
    reloadPresets();
    return WriteOutcome::written();
}

WriteOutcome TKQPresetController::keepDamagedUserFile(const WriteDestination& destination, const std::filesystem::path& file,
                                                      std::filesystem::path& keptAs)
{
    // The file as it is on disk, its NUL padding too: the copy is the user's bytes, not the text read.
    const FileContents damaged = readWholeFile(destination, TKQPresetFileIO::maximumFileBytes);
    if (damaged.status != FileContents::Status::read)
    {
        fileNotice.keepAsideProblem = entryProblem(file, damaged.error);
        return WriteOutcome::failedWith(damaged.error);
    }
    std::optional<std::filesystem::path> freeName;
    for (int number = 0; number < keptDamagedCopies; ++number)
    {
        const std::filesystem::path copy = damagedCopyOf(file, number);
        const FileContents earlier = readWholeFile(copy, TKQPresetFileIO::maximumFileBytes);
        // A copy made by a save that then failed to write the new file already holds them.
        if (earlier.status == FileContents::Status::read && earlier.bytes == damaged.bytes)
        {
            keptAs = copy;
            return WriteOutcome::written();
        }
        if (earlier.status == FileContents::Status::absent && !freeName)
            freeName = copy;
    }
    if (!freeName)
    {
        fileNotice.keepAsideProblem = "every name beside it for a copy (" + damagedCopyOf(file).filename().string() + " to "
                                      + damagedCopyOf(file, keptDamagedCopies - 1).filename().string() + ") is taken";
        return WriteOutcome::failedWith(EEXIST);
    }
    // Earlier copies are never written over: the first is the user's own file.
    const WriteOutcome copied = AtomicFileWriter::replaceContents(writeDestinationOf(*freeName), damaged.bytes, TKQPresetFileIO::maximumFileBytes,
                                                                  AtomicFileWriter::TemporaryNaming::hiddenStem, damaged.mode);
    if (!copied)
    {
        fileNotice.keepAsideProblem = copied.kind == WriteOutcome::Kind::failed ? entryProblem(*freeName, copied.error) : std::string();
        return copied;
    }
    keptAs = *freeName;
    return copied;
}

WriteOutcome TKQPresetController::writePresetEntry(const juce::String& uuid, QVNChecked<unsigned int> place,
                                                   const std::function<bool(json&)>& change)
{
    if (WriteOutcome written = rewriteUserFile(MissingFile::create, change); !written)
        return written;
    try
    {
        // An entry changed in place is listed where it was, also where another preset shares its uuid.
        const auto index = place.isValid() ? findAddressedPreset(place.value(), uuid) : findPresetIndex(uuid);
        if (index.isValid())
            loadPresetAt(index.value(), undoableLoad, true);
        modifiedChanged.emit(false);
    }
    catch (const std::exception&)
    {
    }
    return WriteOutcome::written();
}

WriteOutcome TKQPresetController::savePreset(const juce::String& name, const juce::String& note, const juce::String& url,
                                     const juce::String& uuid, const PresetValues& values)
{
    return writePresetEntry(uuid, {}, [&](json& root) {
        placeInFirstSection(root, presetEntry(name, note, url, uuid, values), utf8(name));
        return true;
    });
}

juce::String TKQPresetController::newPresetUuid()
{
    return juce::Uuid().toDashedString().toLowerCase();
}

juce::String TKQPresetController::saveNewPreset(const juce::String& name, const juce::String& note, const juce::String& url,
                                                const PresetValues& values)
{
    const juce::String uuid = newPresetUuid();
    return savePreset(name, note, url, uuid, values) ? uuid : juce::String();
}

WriteOutcome TKQPresetController::replacePreset(const juce::String& uuid, const juce::String& name, const juce::String& note,
                                        const juce::String& url, const PresetValues& values)
{
    const auto index = findPresetIndex(uuid);
    if (index.isValid())
        return replacePresetAt(index.value(), name, note, url, values);
    return savePreset(name, note, url, uuid, values);
}

WriteOutcome TKQPresetController::replacePresetAt(uint32_t index, const juce::String& name, const juce::String& note,
                                          const juce::String& url, const PresetValues& values)
{
    if (index >= presets.size())
        return noSuchPreset();
    const TKPresetRecord preset = presets[index];
    // A user preset's entry is changed in place; a factory preset's becomes a new user entry.
    const bool user = preset.fileKind == TKPresetFileKind::user;
    return writePresetEntry(preset.uuid, user ? QVNChecked<unsigned int>(index) : QVNChecked<unsigned int>(), [&](json& root) {
        json entry = presetEntry(name, note, url, preset.uuid, values);
        // A user preset is found as its own entry: two user presets may share a name or a uuid.
        if (const auto existing = entryOf(root, preset))
            *existing->entry = std::move(entry);
        // A factory preset is saved into the user file like a new preset, under its uuid.
        else
            placeInFirstSection(root, std::move(entry), utf8(name));
        return true;
    });
}

WriteOutcome TKQPresetController::updatePreset(const juce::String& uuid, const juce::String& url, const PresetValues& values)
{
    const auto index = findPresetIndex(uuid);
    return index.isValid() ? updatePresetAt(index.value(), url, values) : noSuchPreset();
}

WriteOutcome TKQPresetController::updatePresetAt(uint32_t index, const juce::String& url, const PresetValues& values)
{
    if (index >= presets.size() || presets[index].fileKind != TKPresetFileKind::user)
        return noSuchPreset();
    const juce::String name = presets[index].name;
    const juce::String note = presets[index].note;
    return replacePresetAt(index, name, note, url, values);
}

WriteOutcome TKQPresetController::editPreset(const juce::String& uuid, const juce::String& newName, const juce::String& newNote)
{
    const auto index = findPresetIndex(uuid);
    return index.isValid() ? editPresetAt(index.value(), newName, newNote) : noSuchPreset();
}

WriteOutcome TKQPresetController::editPresetAt(uint32_t index, const juce::String& newName, const juce::String& newNote)
{
    if (index >= presets.size())
        return noSuchPreset();
    const TKPresetRecord preset = presets[index];
    if (preset.name == newName && preset.note == newNote)
        return WriteOutcome::written();

    const bool renamedCurrent = hasCurrentPreset && currentPresetIndex == index;
    const WriteOutcome written = rewriteUserFile(MissingFile::fail, [&](json& root) {
        const auto place = entryOf(root, preset);
        if (!place)
            return false;
        (*place->entry)["name"] = utf8(newName);
        (*place->entry)["note"] = utf8(newNote);
        return true;
    });
    // The reload inside the write has already announced the current preset under its new name.
    if (written && renamedCurrent)
        currentPresetNameChanged.emit(newName, false);
    return written;
}

WriteOutcome TKQPresetController::deletePreset(uint32_t index)
{
    if (index >= presets.size())
        return noSuchPreset();
    // Exactly the entry the preset came from, also where another shares its uuid.
    const TKPresetRecord preset = presets[index];
    return rewriteUserFile(MissingFile::skip, [&](json& root) {
        if (const auto place = entryOf(root, preset))
            place->list->erase(place->entry);
        return true;
    });
}

WriteOutcome TKQPresetController::movePreset(uint32_t index, int position)
{
    if (index >= presets.size() || position < 0)
        return noSuchPreset();
    const TKPresetRecord preset = presets[index];
    return rewriteUserFile(MissingFile::skip, [&](json& root) {
        const auto place = entryOf(root, preset);
        if (!place)
            return true;
        json& list = *place->list;
        if (!list.is_array())
            throw json::type_error::create(309, "cannot move within a non-array", &list);
        // A position past the entries left would insert out of range.
        if (static_cast<size_t>(position) > list.size() - 1)
            return false;
        json moved = *place->entry;
        list.erase(place->entry);
        list.insert(list.begin() + position, std::move(moved));
        return true;
    });
}

WriteOutcome TKQPresetController::setFavorite(uint32_t index)
{
    if (index >= presets.size())
        return noSuchPreset();
    if (index == defaultPresetIndex)
        return WriteOutcome::written();
    const std::string uuid = utf8(presets[index].uuid);
    const WriteOutcome written = rewriteUserFile(MissingFile::create, [&](json& root) {
        TKQPresetDocument::productMember(root)["favorite"] = uuid;
        return true;
    });
    if (written)
        defaultPresetChanged.emit();
    return written;
}
