#include "plugin/TKQStateBlob.h"

#include "plugin/StateNumberText.h"
#include "plugin/TKQAudioParameter.h"
#include "product/ParameterIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace
{
const juce::Identifier rootTag { "MYPLUGINSETTINGS" };
const juce::Identifier pluginStateTag { "PluginState" };
constexpr uint32_t binaryXmlMagic = 0x21324356; // JUCE's copyXmlToBinary marker
constexpr int parameterCount = QVNParameter::count;

// "_" and the parameter's index, which is its ID ("0".."4"). Taken from the index so that a format
// that has to give the parameters other IDs still writes and reads the same blob.
juce::String attributeNameFor(int parameterIndex)
{
    return "_" + juce::String(parameterIndex);
}

// Each element starts with '<', so their count bounds the parser's recursion; "<!" opens the
// document type declarations whose entities the parser expands recursively.
bool isSafeToParse(std::string_view text)
{
    return std::count(text.begin(), text.end(), '<') <= TKQStateBlob::maximumTags && text.find("<!") == std::string_view::npos;
}

void setNotifyingHost(juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    // The product's parameters tell the host the value they snapped to.
    if (auto* ours = dynamic_cast<juce::TKQAudioParameter*>(&parameter))
        ours->setValueNotifyingHost(normalisedValue);
    else
        parameter.setValueNotifyingHost(normalisedValue);
}
} // namespace

void TKQStateBlob::write(const juce::AudioProcessor& processor, const TKQPluginState& pluginState, juce::MemoryBlock& destData)
{
    juce::XmlElement root(rootTag);
    root.addChildElement(pluginState.copyElement().release());

    const auto& parameters = processor.getParameters();
    for (int i = 0; i < std::min(parameterCount, parameters.size()); ++i)
        if (auto* withID = dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameters[i]))
            root.setAttribute(attributeNameFor(i), static_cast<double>(withID->getValue()));

    juce::AudioProcessor::copyXmlToBinary(root, destData);
}

std::unique_ptr<juce::XmlElement> TKQStateBlob::unwrap(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != binaryXmlMagic)
        return nullptr;
    // A blob shorter than the length it declares was cut off: none of it is trusted.
    const auto storedLength = juce::ByteOrder::littleEndianInt(bytes + 4);
    if (storedLength == 0 || storedLength > static_cast<uint32_t>(sizeInBytes - 8))
        return nullptr;

    // The text ends at the stored length or at its first zero byte.
    const auto* text = bytes + 8;
    const size_t length = strnlen(text, storedLength);
    if (length == 0 || length > static_cast<size_t>(maximumTextBytes))
        return nullptr;

    // A copy of our own ends in a zero byte, so decoding never reads past the host's buffer.
    const std::string ownText(text, length);
    if (!juce::CharPointer_UTF8::isValidString(ownText.c_str(), static_cast<int>(length)) || !isSafeToParse(ownText))
        return nullptr;

    auto root = juce::parseXML(juce::String(juce::CharPointer_UTF8(ownText.c_str())));
    if (root == nullptr || !root->hasTagName(rootTag.toString()))
        return nullptr;
    return root;
}

void TKQStateBlob::read(juce::AudioProcessor& processor, TKQPluginState& pluginState, const void* data, int sizeInBytes)
{
    const auto root = unwrap(data, sizeInBytes);
    if (root == nullptr)
        return;

    if (const auto* saved = root->getChildByName(pluginStateTag))
    {
        pluginState.adopt(*saved);
        pluginState.restored.emit();
    }

    const auto& parameters = processor.getParameters();
    for (int i = 0; i < std::min(parameterCount, parameters.size()); ++i)
    {
        auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i]);
        if (withID == nullptr)
            continue;
        const double current = withID->getValue();
        const juce::String name = attributeNameFor(i);
        const std::optional<double> saved = root->hasAttribute(name)
                                                ? readStateNumber(root->getStringAttribute(name).toStdString())
                                                : std::nullopt;
        // A missing or damaged value must not reach the host or the DSP: text that is no number and
        // a value beyond a double keep the current value, anything else is limited to the normalised range.
        const double value = saved && std::isfinite(*saved) ? std::clamp(*saved, 0.0, 1.0) : current;
        setNotifyingHost(*withID, static_cast<float>(value));
    }
}
