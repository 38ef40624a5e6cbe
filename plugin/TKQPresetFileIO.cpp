#include "plugin/TKQPresetFileIO.h"

#include "product/ProductDefinition.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace TKQPresetFileIO
{
std::string readText(const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data) || data.getSize() == 0)
        return {};
    const auto* bytes = static_cast<const char*>(data.getData());
    return std::string(bytes, strnlen(bytes, data.getSize()));
}

nlohmann::json parse(const std::string& text)
{
    return nlohmann::json::parse(text, nullptr, true, false);
}

std::string writtenForm(const nlohmann::json& document)
{
    // Line breaks inside strings are escaped by dump, so every '\n' left is a structural one.
    const std::string dumped = document.dump(4);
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

bool replaceFile(const juce::File& file, const std::string& text)
{
    if (!file.getParentDirectory().isDirectory() || file.isDirectory())
        return false;

    // Deleted with this scope whatever happens; after a successful rename it names nothing.
    juce::TemporaryFile temporary(file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk() || !out.write(text.data(), text.size()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    const juce::File backup = file.getSiblingFile(file.getFileName() + ".bak");
    const bool hadFile = file.existsAsFile();
    if (hadFile && !file.copyFileTo(backup))
        return false;

    // A POSIX rename replaces the target atomically; JUCE's moveFileTo deletes the target first.
    std::error_code error;
    std::filesystem::rename(temporary.getFile().getFullPathName().toStdString(),
                            file.getFullPathName().toStdString(), error);
    if (error)
        return false;

    if (hadFile)
        backup.deleteFile();
    return true;
}

bool migrateLegacyMember(nlohmann::json& root)
{
    if (!root.is_object() || !root.contains(catalogueNumber) || root.contains(productCode))
        return false;
    root[productCode] = root[catalogueNumber];
    return true;
}
} // namespace TKQPresetFileIO
