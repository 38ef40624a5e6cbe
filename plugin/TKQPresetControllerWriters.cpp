#include "plugin/TKQPresetController.h"

#include "plugin/TKQPresetDocument.h"
#include "plugin/TKQPresetFileIO.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>

// The writers of the user preset file. Each reads the whole file, edits the parsed document and
// writes it back; nothing is written unless the edit succeeded, and a failed write leaves the
// file, the lists and the flags as they were.

namespace
{
using json = nlohmann::json;

std::string utf8(const juce::String& text)
{
    return text.toStdString();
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

// Whether the entry's member equals the text; an entry without it does not match, and looking
// adds nothing. A non-object entry is a type error.
bool memberEquals(const json& entry, const char* member, const std::string& text)
{
    if (!entry.is_object())
        throw json::type_error::create(302, "preset entry is not an object", &entry);
    const auto found = entry.find(member);
    return found != entry.end() && found->is_string() && found->get_ref<const std::string&>() == text;
}

// The "presets" array of the first section, after creating the user section where the document
// has none.
json& firstSectionPresets(json& root)
{
    json& sections = TKQPresetDocument::productMember(root)["sections"];
    // Also for a null or empty list: a section without its title would not read back.
    if (sections.is_null() || (sections.is_array() && sections.empty()))
        sections = json::array({ userSection() });
    json& first = sections.at(0);
    json& list = first["presets"];
    if (list.is_null())
        list = json::array();
    return list;
}

// Replaces the first section's first entry of that name by the entry, or appends it there.
void placeInFirstSection(json& root, json entry, const std::string& name)
{
    json& list = firstSectionPresets(root);
    for (json& existing : list)
    {
        if (memberEquals(existing, "name", name))
        {
            existing = std::move(entry);
            return;
        }
    }
    list.push_back(std::move(entry));
}

// The entry with this uuid in any section of the document, or null.
json* entryWithUuid(json& root, const std::string& uuid)
{
    for (json* list : TKQPresetDocument::presetLists(root))
        for (json& entry : *list)
            if (memberEquals(entry, "uuid", uuid))
                return &entry;
    return nullptr;
}
} // namespace

bool TKQPresetController::rewriteUserFile(MissingFile rule, const std::function<bool(json&)>& change)
{
    try
    {
        const juce::File file = userPresetFile();
        if (!file.existsAsFile())
        {
            if (rule == MissingFile::skip)
                return false;
            if (rule == MissingFile::create && !file.getParentDirectory().createDirectory().wasOk())
                return false;
        }

        const std::string text = TKQPresetFileIO::readText(file);
        json document = text.empty() && rule != MissingFile::fail ? json() : TKQPresetFileIO::parse(text);
        if (!change(document))
            return false;
        if (!TKQPresetFileIO::replaceFile(file, TKQPresetFileIO::writtenForm(document)))
            return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
    reloadPresets();
    return true;
}

bool TKQPresetController::writePresetEntry(const juce::String& uuid, const std::function<bool(json&)>& change)
{
    if (!rewriteUserFile(MissingFile::create, change))
        return false;
    try
    {
        const auto index = findPresetIndex(uuid);
        if (index.isValid())
            loadPresetAt(index.value(), undoableLoad, true);
        modifiedChanged.emit(false);
    }
    catch (const std::exception&)
    {
    }
    return true;
}

bool TKQPresetController::savePreset(const juce::String& name, const juce::String& note, const juce::String& url,
                                     const juce::String& uuid, const PresetValues& values)
{
    return writePresetEntry(uuid, [&](json& root) {
        placeInFirstSection(root, presetEntry(name, note, url, uuid, values), utf8(name));
        return true;
    });
}

juce::String TKQPresetController::saveNewPreset(const juce::String& name, const juce::String& note, const juce::String& url,
                                                const PresetValues& values)
{
    const juce::String uuid = juce::Uuid().toDashedString().toLowerCase();
    return savePreset(name, note, url, uuid, values) ? uuid : juce::String();
}

bool TKQPresetController::replacePreset(const juce::String& uuid, const juce::String& name, const juce::String& note,
                                        const juce::String& url, const PresetValues& values)
{
    return writePresetEntry(uuid, [&](json& root) {
        json entry = presetEntry(name, note, url, uuid, values);
        // A user preset is found by its uuid: two user presets may share a name.
        if (json* existing = entryWithUuid(root, utf8(uuid)))
            *existing = std::move(entry);
        // Any other uuid (a factory preset's) is saved into the user file like a new preset.
        else
            placeInFirstSection(root, std::move(entry), utf8(name));
        return true;
    });
}

bool TKQPresetController::updatePreset(const juce::String& uuid, const juce::String& url, const PresetValues& values)
{
    const auto index = findPresetIndex(uuid);
    if (!index.isValid() || presets[index.value()].fileKind != TKPresetFileKind::user)
        return false;
    const juce::String name = presets[index.value()].name;
    const juce::String note = presets[index.value()].note;
    return replacePreset(uuid, name, note, url, values);
}

bool TKQPresetController::editPreset(const juce::String& uuid, const juce::String& newName, const juce::String& newNote)
{
    const auto index = findPresetIndex(uuid);
    if (!index.isValid())
        return false;
    if (presets[index.value()].name == newName && presets[index.value()].note == newNote)
        return true;

    bool renamedCurrent = false;
    const bool written = rewriteUserFile(MissingFile::fail, [&](json& root) {
        json* entry = entryWithUuid(root, utf8(uuid));
        if (entry == nullptr)
            return false;
        (*entry)["name"] = utf8(newName);
        (*entry)["note"] = utf8(newNote);
        renamedCurrent = uuid == getLastPresetRecorded();
        return true;
    });
    // The reload inside the write has already announced the current preset under its new name.
    if (written && renamedCurrent)
        currentPresetNameChanged.emit(newName, false);
    return written;
}

bool TKQPresetController::deletePreset(uint32_t index)
{
    if (index >= presets.size())
        return false;
    const std::string uuid = utf8(presets[index].uuid);
    return rewriteUserFile(MissingFile::skip, [&](json& root) {
        for (json* list : TKQPresetDocument::presetLists(root))
        {
            if (!list->is_array())
                continue;
            for (auto entry = list->begin(); entry != list->end();)
                entry = memberEquals(*entry, "uuid", uuid) ? list->erase(entry) : entry + 1;
        }
        return true;
    });
}

bool TKQPresetController::movePreset(uint32_t index, int position)
{
    if (index >= presets.size() || position < 0)
        return false;
    const std::string uuid = utf8(presets[index].uuid);
    return rewriteUserFile(MissingFile::skip, [&](json& root) {
        for (json* listMember : TKQPresetDocument::presetLists(root))
        {
            json& list = *listMember;
            if (!list.is_array())
                throw json::type_error::create(309, "cannot move within a non-array", &list);
            for (size_t i = 0; i < list.size(); ++i)
            {
                if (!memberEquals(list[i], "uuid", uuid))
                    continue;
                // A position past the entries left would insert out of range.
                if (static_cast<size_t>(position) > list.size() - 1)
                    return false;
                json moved = list[i];
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                list.insert(list.begin() + position, std::move(moved));
                break;
            }
        }
        return true;
    });
}

bool TKQPresetController::setFavorite(uint32_t index)
{
    if (index >= presets.size())
        return false;
    if (index == defaultPresetIndex)
        return true;
    const std::string uuid = utf8(presets[index].uuid);
    const bool written = rewriteUserFile(MissingFile::create, [&](json& root) {
        TKQPresetDocument::productMember(root)["favorite"] = uuid;
        return true;
    });
    if (written)
        defaultPresetChanged.emit();
    return written;
}
