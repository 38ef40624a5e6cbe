#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What JUCE's XML reader makes of a file's bytes, read as JUCE's PropertiesFile reads its file: a first look
// at the root's name, then the whole document if the root has that name (here: whatever name it has). The
// bytes come through an input source, so the reader takes the path it takes for a file (byte-order marks,
// UTF-16, its first read of 8192 bytes). Only for text the shape check passed: other text may crash or hang
// the reader.
struct JuceXmlReading
{
    bool parsed = false;
    int depth = 0;       // the root being 1
    size_t elements = 0; // text elements aside
};

namespace JuceXmlReadingDetail
{
class BytesSource : public juce::InputSource
{
public:
    explicit BytesSource(const std::string& b) : bytes(b) {}
    juce::InputStream* createInputStream() override
    {
        return new juce::MemoryInputStream(bytes.data(), bytes.size(), false);
    }
    juce::InputStream* createInputStreamFor(const juce::String&) override { return nullptr; }
    juce::int64 hashCode() const override { return 0; }

private:
    const std::string& bytes;
};

inline std::unique_ptr<juce::XmlElement> parse(const std::string& bytes, const juce::String* requiredTag)
{
    juce::XmlDocument document { juce::String() };
    document.setInputSource(new BytesSource(bytes));
    return requiredTag == nullptr ? document.getDocumentElement(true) : document.getDocumentElementIfTagMatches(*requiredTag);
}
} // namespace JuceXmlReadingDetail

inline JuceXmlReading readWithJuce(const std::string& bytes)
{
    const auto outer = JuceXmlReadingDetail::parse(bytes, nullptr);
    if (outer == nullptr)
        return {};
    const juce::String tag = outer->getTagName();
    const auto root = JuceXmlReadingDetail::parse(bytes, &tag);
    if (root == nullptr)
        return {};

    JuceXmlReading reading { true, 0, 0 };
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { root.get(), 1 } };
    while (!pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        ++reading.elements;
        reading.depth = std::max(reading.depth, depth);
        for (const auto* child : element->getChildIterator())
            if (!child->isTextElement())
                pending.emplace_back(child, depth + 1);
    }
    return reading;
}
