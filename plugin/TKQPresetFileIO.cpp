#include "plugin/TKQPresetFileIO.h"

#include "base/FileContents.h"
#include "base/JsonNumberText.h"
#include "base/NestingLimitedJson.h"
#include "product/ProductDefinition.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace TKQPresetFileIO
{
namespace
{
// The names juce::TemporaryFile gives replaceFile's temporary files: "." + the file's name
// without extension + "_temp" + a number + its extension.
bool isTemporaryFileName(const juce::File& file, const juce::String& name)
{
    const juce::String prefix = "." + file.getFileNameWithoutExtension() + "_temp";
    const juce::String extension = file.getFileExtension();
    return name.length() >= prefix.length() + extension.length() && name.startsWith(prefix) && name.endsWith(extension);
}

// Regular files only: a folder or a link of such a name is not one of ours.
void removeLeftoverTemporaries(const juce::File& file)
{
    const std::filesystem::path folder = file.getParentDirectory().getFullPathName().toStdString();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        std::error_code ignored;
        if (isTemporaryFileName(file, juce::String(entry->path().filename().string())) && entry->is_regular_file(ignored)
            && !entry->is_symlink(ignored))
            std::filesystem::remove(entry->path(), ignored);
    }
}
} // namespace

std::optional<std::string> readText(const juce::File& file)
{
    FileContents contents = readWholeFile(file.getFullPathName().toStdString(), maximumFileBytes);
    if (contents.status == FileContents::Status::unreadable)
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
    removeLeftoverTemporaries(file);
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
