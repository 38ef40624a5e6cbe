/*
 * Unpacks and parses the embedded drawing, shares it across the process and merges a translations
 * file into it on request. A TKDrawingData holds a TKDrawingJSON, so making the holder also finds
 * or parses the drawing. A merge changes a private copy and then swaps the pointer, so a reader
 * still holding the earlier document sees it unchanged.
 */
#include "ui/render/drawing/TKDrawingJSON.h"

#include "product/ProductDefinition.h"
#include "ui/render/TKQAssetPaths.h"

#include <BinaryData.h>
#include <juce_core/juce_core.h>

#include <unistd.h>

namespace
{
// A process-wide weak singleton: the object lives while anyone holds it and is made again after.
template <typename T, typename Make>
std::shared_ptr<T> sharedWhileHeld(Make make)
{
    // These statics exist once per instantiation, so each shared type has its own lock.
    // TKDrawingData's make relies on that: it calls TKDrawingJSON::getShared while its own lock is
    // held.
    static juce::SpinLock lock;
    static T* raw = nullptr;
    static std::weak_ptr<T> weak;
    const juce::SpinLock::ScopedLockType scoped(lock);
    if (auto alive = weak.lock(); alive && raw != nullptr)
        return alive;
    // Made under the lock: a second thread arriving meanwhile spins until this one is done and
    // then gets the same object.
    std::shared_ptr<T> made = make();
    raw = made.get();
    weak = made;
    return made;
}
} // namespace

std::shared_ptr<TKDrawingJSON> TKDrawingJSON::getShared()
{
    return sharedWhileHeld<TKDrawingJSON>([] { return std::make_shared<TKDrawingJSON>(); });
}

std::shared_ptr<TKDrawingData> TKDrawingData::getShared()
{
    return sharedWhileHeld<TKDrawingData>(
        [] { return std::make_shared<TKDrawingData>(TKDrawingData { TKDrawingJSON::getShared() }); });
}

TKDrawingJSON::TKDrawingJSON()
    : json(std::make_shared<const nlohmann::json>(
        decompressJSON(BinaryData::TKDrawing_json_gz, size_t(BinaryData::TKDrawing_json_gzSize))))
{
}

nlohmann::json decompressJSON(const void* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    juce::MemoryBlock copy(bytes, size);
    // The memory stream refers to copy without duplicating it, so copy must be declared first and
    // outlive it; the true hands the memory stream to the decompressor to delete.
    juce::GZIPDecompressorInputStream stream(new juce::MemoryInputStream(copy, false), true,
                                             juce::GZIPDecompressorInputStream::gzipFormat);
    if (stream.isExhausted())
        return nullptr;
    const juce::String text = stream.readEntireStreamAsString();
    const std::string utf8 = text.toStdString();
    try
    {
        return nlohmann::json::parse(utf8.c_str(), nullptr, true, false);
    }
    catch (const nlohmann::json::exception&)
    {
        return nullptr;
    }
}

void mergeTranslations(TKDrawingJSON& drawing)
{
    const juce::File file(juce::String(TKQAssetPaths::platformAssetFile(translationsPath).string()));
    const juce::String path = file.getFullPathName();
    if (path.isEmpty() || access(path.toRawUTF8(), F_OK) != 0)
        return;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return;
    nlohmann::json merged = *drawing.document();
    const nlohmann::json translations = decompressJSON(bytes.getData(), bytes.getSize());
    if (!translations.is_object())
        return;
    if (!merged.is_object())
        merged = nlohmann::json::object();
    // The true merges nested objects key by key: {"a":{"x":1,"y":2}} updated with {"a":{"y":3}}
    // keeps x.
    merged.update(translations.begin(), translations.end(), true);
    std::atomic_store(&drawing.json, std::shared_ptr<const nlohmann::json>(
                                         std::make_shared<const nlohmann::json>(std::move(merged))));
}
