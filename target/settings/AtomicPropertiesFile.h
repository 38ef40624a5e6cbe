#pragma once

#include "base/WriteOutcome.h"
#include "base/XmlShape.h"

#include <juce_data_structures/juce_data_structures.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A settings file in JUCE's PropertiesFile format, read from the bytes the settings check read and
// written through AtomicFileWriter: JUCE's own writer ignores a short write, so a full disk cut the file
// and the next start lost every setting. The text written is the XML JUCE writes for the same values, so
// either reads the other's file, and only ever a text the settings check passes, so the next start reads
// it. As JUCE's, it writes 3 s after a change and when destroyed. Message thread.
class AtomicPropertiesFile : public juce::PropertySet, private juce::Timer
{
public:
    // Takes the values from the file's bytes, read once before (empty for no file): the path is never
    // read here, so what lies there by now changes nothing. They are read as JUCE's PropertiesFile reads
    // the XML its Standalone writes, but only XML the check passes under these limits (JUCE's parser
    // recurses per level); anything else gives no values. JUCE's binary forms are not read: its Standalone
    // never writes them, and the start's check keeps such a file aside as damaged before it comes here. The file is not written until a value
    // changes, and a text the check refuses is never written: the next start would keep it aside.
    AtomicPropertiesFile(std::filesystem::path file, std::string_view contents, const XmlShapeLimits& limits);
    ~AtomicPropertiesFile() override;

    // Writes the values if one changed since the last write (written when none did). Not written when
    // the write failed or a link on the way is another user's: the file is then as it was byte for byte,
    // and the next change or call tries again.
    WriteOutcome writeIfNeeded();

    const std::filesystem::path& file() const { return path; }

private:
    static constexpr int delayBeforeWritingMs = 3000;

    void propertyChanged() override;
    void timerCallback() override;
    std::optional<std::string> text();

    const std::filesystem::path path;
    const XmlShapeLimits limits;
    bool unsaved = false;
};
