/*
 * Keeps one listing per file kind with the file, text and channel counts it was made from, and
 * gives it back only when all of them are equal again. Stored listings count from 0; append shifts
 * copies of them to fit behind what the target lists already hold.
 */
#include "plugin/TKQPresetFileMemo.h"

const TKQPresetFileMemo::Listing* TKQPresetFileMemo::find(TKPresetFileKind kind, const juce::File& file,
                                                          const std::string& text,
                                                          TKQPresetFileReader::ChannelCounts channels) const
{
    const auto found = entries.find(kind);
    if (found == entries.end())
        return nullptr;
    const Entry& entry = found->second;
    if (entry.file != file || entry.channels.inputs != channels.inputs || entry.channels.outputs != channels.outputs
        || entry.text != text)
        return nullptr;
    // Points into the map: remembering or forgetting this kind replaces or destroys the listing,
    // while changes to other kinds leave it in place.
    return &entry.listing;
}

void TKQPresetFileMemo::remember(TKPresetFileKind kind, const juce::File& file, std::string text,
                                 TKQPresetFileReader::ChannelCounts channels, Listing listing)
{
    entries.insert_or_assign(kind, Entry { file, std::move(text), channels, std::move(listing) });
}

void TKQPresetFileMemo::forget(TKPresetFileKind kind) { entries.erase(kind); }

void TKQPresetFileMemo::append(const Listing& listing, std::vector<TKPresetSection>& sections,
                               std::vector<TKPresetRecord>& presets, std::vector<juce::String>& favourites)
{
    // Both offsets are taken before the loops grow the lists. With 2 sections and 10 presets held,
    // a section spanning 0 to 4 becomes 10 to 14, and its presets' section index 0 becomes 2.
    const auto sectionOffset = static_cast<uint32_t>(sections.size());
    const auto presetOffset = static_cast<uint32_t>(presets.size());
    sections.reserve(sections.size() + listing.sections.size());
    for (TKPresetSection section : listing.sections)
    {
        section.firstPreset += presetOffset;
        section.endPreset += presetOffset;
        sections.push_back(std::move(section));
    }
    presets.reserve(presets.size() + listing.presets.size());
    for (TKPresetRecord preset : listing.presets)
    {
        preset.sectionIndex += sectionOffset;
        presets.push_back(std::move(preset));
    }
    favourites.insert(favourites.end(), listing.favourites.begin(), listing.favourites.end());
}
