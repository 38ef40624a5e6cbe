#include "target/settings/AtomicPropertiesFile.h"

#include "base/AtomicFileWriter.h"
#include "base/WriteDestination.h"

#include <cerrno>
#include <functional>
#include <utility>

namespace
{
// An element value's text, as JUCE's PropertiesFile reads it: the element on one line.
juce::String elementValue(const juce::XmlElement& element)
{
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// The bytes as JUCE's XmlDocument reads a file (a byte-order mark, UTF-16); nothing beside them is ever
// opened, as JUCE would for a document type's external part.
class BytesSource : public juce::InputSource
{
public:
    explicit BytesSource(std::string_view bytes) : bytes(bytes) {}

    juce::InputStream* createInputStream() override { return new juce::MemoryInputStream(bytes.data(), bytes.size(), false); }
    juce::InputStream* createInputStreamFor(const juce::String&) override { return nullptr; }
    juce::int64 hashCode() const override { return static_cast<juce::int64>(std::hash<std::string_view>()(bytes)); }

private:
    const std::string_view bytes;
};

// The entries of the XML form, as JUCE's PropertiesFile reads them: an element value, else the "val"
// attribute.
void readXml(std::string_view bytes, juce::StringPairArray& values)
{
    juce::XmlDocument document(juce::String {});
    document.setInputSource(new BytesSource(bytes));
    const auto root = document.getDocumentElementIfTagMatches("PROPERTIES");
    if (root == nullptr)
        return;
    for (auto* entry : root->getChildWithTagNameIterator("VALUE"))
    {
        const juce::String name = entry->getStringAttribute("name");
        if (name.isNotEmpty())
            values.set(name, entry->getFirstChildElement() != nullptr ? elementValue(*entry->getFirstChildElement())
                                                                      : entry->getStringAttribute("val"));
    }
}
} // namespace

AtomicPropertiesFile::AtomicPropertiesFile(std::filesystem::path file, std::string_view contents, const XmlShapeLimits& limits)
    : path(std::move(file)), limits(limits)
{
    if (xmlShapeProblem(contents, limits).empty())
        readXml(contents, getAllProperties());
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
    const auto written = text();
    if (!written)
        return WriteOutcome::failedWith(EFBIG);
    // JUCE made the folder (~/.config) when it was missing: the walk makes it, in the folders it checked.
    const WriteOutcome outcome = AtomicFileWriter::replaceContents(writeDestinationOf(path, MissingFolders::make), *written, limits.maximumBytes,
                                                                   AtomicFileWriter::TemporaryNaming::hiddenStem);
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
        // its elements could take the file past the limits (escaped markup in a value). And only when that
        // element, as the next read gives it back, is the whole value: JUCE's parse is lenient, and keeps
        // one element of "<i/><i/>" or "<b>USB</b> Audio". It stays text otherwise.
        const juce::String& value = values.getAllValues()[i];
        const std::string alone = "<PROPERTIES><VALUE>" + value.toStdString() + "</VALUE></PROPERTIES>";
        auto element = xmlShapeProblem(alone, limits).empty() ? juce::parseXML(value) : nullptr;
        if (element != nullptr && elementValue(*element) == value)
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
