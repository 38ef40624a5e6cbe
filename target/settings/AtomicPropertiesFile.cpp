#include "target/settings/AtomicPropertiesFile.h"

#include "base/AtomicFileWriter.h"

#include <system_error>
#include <utility>

AtomicPropertiesFile::AtomicPropertiesFile(std::filesystem::path file, size_t maximumBytes)
    : path(std::move(file)), maximumBytes(maximumBytes)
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

bool AtomicPropertiesFile::writeIfNeeded()
{
    stopTimer();
    if (!unsaved)
        return true;
    // JUCE made the folder (~/.config) when it was missing.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    if (!AtomicFileWriter::replaceContents(path, text(), maximumBytes, AtomicFileWriter::TemporaryNaming::hiddenStem))
        return false;
    unsaved = false;
    return true;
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

std::string AtomicPropertiesFile::text()
{
    const juce::ScopedLock lock(getLock());
    const auto& values = getAllProperties();
    juce::XmlElement document("PROPERTIES");
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = document.createNewChildElement("VALUE");
        entry->setAttribute("name", values.getAllKeys()[i]);
        // A value that is XML itself (the audio device setup) is kept as an element, as JUCE keeps it.
        if (auto element = juce::parseXML(values.getAllValues()[i]))
            entry->addChildElement(element.release());
        else
            entry->setAttribute("val", values.getAllValues()[i]);
    }
    juce::MemoryOutputStream out;
    document.writeTo(out, {});
    return { static_cast<const char*>(out.getData()), out.getDataSize() };
}
