#include "target/settings/AtomicPropertiesFile.h"

#include "base/AtomicFileWriter.h"

#include <cerrno>
#include <system_error>
#include <utility>

AtomicPropertiesFile::AtomicPropertiesFile(std::filesystem::path file, const XmlShapeLimits& limits)
    : path(std::move(file)), limits(limits)
{
    // JUCE's reader, kept from ever writing: it reads the binary forms as well, as JUCE always did.
    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile reader(juce::File(juce::String::fromUTF8(path.c_str())), options);
    getAllProperties() = reader.getAllProperties();
}

AtomicPropertiesFile::~AtomicPropertiesFile()
{
    writeIfNeeded();
}

WriteOutcome AtomicPropertiesFile::writeIfNeeded()
{
    stopTimer();
    if (!unsaved)
        return WriteOutcome::written();
    // JUCE made the folder (~/.config) when it was missing.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    const auto written = text();
    if (!written)
        return WriteOutcome::failedWith(EFBIG);
    const WriteOutcome outcome = AtomicFileWriter::replaceContents(path, *written, limits.maximumBytes, AtomicFileWriter::TemporaryNaming::hiddenStem);
    if (outcome)
        unsaved = false;
    return outcome;
}

void AtomicPropertiesFile::propertyChanged()
{
    unsaved = true;
    startTimer(delayBeforeWritingMs);
}

void AtomicPropertiesFile::timerCallback()
{
    writeIfNeeded();
}

std::optional<std::string> AtomicPropertiesFile::text()
{
    const juce::ScopedLock lock(getLock());
    const auto& values = getAllProperties();
    juce::XmlElement document("PROPERTIES");
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = document.createNewChildElement("VALUE");
        entry->setAttribute("name", values.getAllKeys()[i]);
        // A value that is XML itself (the audio device setup) is kept as an element, as JUCE keeps it, when the
        // check passes it in an entry of its own: JUCE's parse of anything else may recurse past the stack, and
        // its elements could take the file past the limits (escaped markup in a value). It stays text then.
        const juce::String& value = values.getAllValues()[i];
        const std::string alone = "<PROPERTIES><VALUE>" + value.toStdString() + "</VALUE></PROPERTIES>";
        auto element = xmlShapeProblem(alone, limits).empty() ? juce::parseXML(value) : nullptr;
        if (element != nullptr)
            entry->addChildElement(element.release());
        else
            entry->setAttribute("val", value);
    }
    juce::MemoryOutputStream out;
    document.writeTo(out, {});
    std::string written(static_cast<const char*>(out.getData()), out.getDataSize());
    if (!xmlShapeProblem(written, limits).empty())
        return std::nullopt;
    return written;
}
