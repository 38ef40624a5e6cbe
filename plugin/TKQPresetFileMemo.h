#pragma once

#include "plugin/TKPresetFile.h"
#include "plugin/TKPresetRecord.h"
#include "plugin/TKPresetSection.h"
#include "plugin/TKQPresetFileReader.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// What each preset file listed at its last read, kept with the exact text it was read from. A reload
// still reads every file in full; only when the bytes are the ones read last time (and the channel
// configuration is the same) does it take the listing from here instead of parsing the text again. Any
// change to a file, from any writer, changes its bytes and so is read as before. Message thread.
class TKQPresetFileMemo
{
public:
    // Sections, presets and favourites of one file as if it were the first file read: section indices
    // and preset positions count from 0.
    struct Listing
    {
        std::vector<TKPresetSection> sections;
        std::vector<TKPresetRecord> presets;
        std::vector<juce::String> favourites;
    };

    // The listing of the file when text is what it held at its last remembered read; null otherwise.
    const Listing* find(TKPresetFileKind kind, const juce::File& file, const std::string& text,
                        TKQPresetFileReader::ChannelCounts channels) const;
    void remember(TKPresetFileKind kind, const juce::File& file, std::string text,
                  TKQPresetFileReader::ChannelCounts channels, Listing listing);
    void forget(TKPresetFileKind kind);

    // Appends a listing after what the lists hold, moving its section indices and positions along.
    static void append(const Listing& listing, std::vector<TKPresetSection>& sections,
                       std::vector<TKPresetRecord>& presets, std::vector<juce::String>& favourites);

private:
    struct Entry
    {
        juce::File file;
        std::string text;
        TKQPresetFileReader::ChannelCounts channels;
        Listing listing;
    };
    std::map<TKPresetFileKind, Entry> entries;
};
