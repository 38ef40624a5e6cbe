#include "plugin/TKQPresetFileIO.h"

#include "base/AtomicFileWriter.h"
#include "base/FileContents.h"
#include "base/FileUpdateLock.h"
#include "base/JsonNumberText.h"
#include "base/NestingLimitedJson.h"
#include "base/WriteDestination.h"
#include "product/ProductDefinition.h"

#include <cstring>

namespace TKQPresetFileIO
{
std::optional<std::string> readText(const juce::File& file)
{
    return readText(writeDestinationOf(file.getFullPathName().toStdString()));
}

std::optional<std::string> readText(const WriteDestination& destination, int* error)
{
    FileContents contents = readWholeFile(destination, maximumFileBytes);
    if (error != nullptr)
        *error = contents.error;
    if (contents.status == FileContents::Status::unreadable || contents.status == FileContents::Status::foreignLink)
        return std::nullopt;
    const size_t textEnd = strnlen(contents.bytes.data(), contents.bytes.size());
    // Bytes past the first NUL would be gone after a rewrite: UTF-16 text (empty here when big-endian
    // without a byte-order mark), say. Only NUL padding may follow the text.
    if (contents.bytes.find_first_not_of('\0', textEnd) != std::string::npos || (textEnd == 0 && !contents.bytes.empty()))
        return std::nullopt;
    contents.bytes.resize(textEnd);
    return std::move(contents.bytes);
}

nlohmann::json parse(const std::string& text)
{
    auto parsed = parseNestingLimitedJson(text, NumbersBeyondDouble::keepAsText);
    if (!parsed)
        throw nlohmann::json::parse_error::create(101, 0, "damaged preset file", nullptr);
    return std::move(*parsed);
}

std::string writtenForm(const nlohmann::json& document)
{
    // Line breaks inside strings are escaped by dump, so every '\n' left is a structural one.
    const std::string dumped = JsonNumberText::dump(document, 4);
    std::string text;
    text.reserve(dumped.size() + dumped.size() / 8);
    for (const char c : dumped)
    {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

WriteOutcome replaceFile(const juce::File& file, const std::string& text)
{
    return replaceFile(writeDestinationOf(file.getFullPathName().toStdString()), text);
}

WriteOutcome replaceFile(const WriteDestination& destination, const std::string& text)
{
    return AtomicFileWriter::replaceContents(destination, text, maximumFileBytes, AtomicFileWriter::TemporaryNaming::hiddenStem);
}

WriteOutcome replaceUnchangedFile(const juce::File& file, const std::string& expected, const std::string& text)
{
    // Tried once: the message thread never waits for another instance here.
    const FileUpdateLock lock(file.getFullPathName().toStdString(), std::chrono::milliseconds(0));
    if (!lock.allowsWriting())
        return lock.refusal();
    if (readText(lock.destination()) != expected)
        return WriteOutcome::failedWith(0);
    return replaceFile(lock.destination(), text);
}

bool migrateLegacyMember(nlohmann::json& root)
{
    if (!root.is_object() || !root.contains(catalogueNumber) || root.contains(productCode))
        return false;
    root[productCode] = root[catalogueNumber];
    return true;
}
} // namespace TKQPresetFileIO
