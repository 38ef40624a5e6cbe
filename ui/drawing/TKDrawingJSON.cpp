/*
 * Unpacks the embedded gzip drawing into JSON, keeps one copy of it shared while anyone holds it,
 * and folds a translations file into it on request. Readers hold an immutable document, so a merge
 * edits a private copy and then swaps the pointer atomically. Embedded bytes and files from disk
 * go through the same decompressJSON, so both get its size limit and its null result on failure.
 */
#include "ui/drawing/TKDrawingJSON.h"

#include "base/PlainFileRead.h"
#include "base/NestingLimitedJson.h"
#include "product/ProductDefinition.h"
#include "product/TKQLanguage.h"
#include "base/TKQAssetPaths.h"

#include <BinaryData.h>
#include <juce_core/juce_core.h>


namespace
{
// A process-wide weak singleton: the object lives while anyone holds it and is made again after.
template <typename T, typename Make>
std::shared_ptr<T> sharedWhileHeld(Make make)
{
    // These statics exist once per instantiation, and the type of the lambda passed as make is
    // part of that: a second call site with its own lambda would get a separate singleton.
    static juce::SpinLock lock;
    static T* raw = nullptr;
    static std::weak_ptr<T> weak;
    const juce::SpinLock::ScopedLockType scoped(lock);
    if (auto alive = weak.lock(); alive && raw != nullptr)
        return alive;
    // Made under the lock, so two threads cannot both build one. TKDrawingData's make calls
    // TKDrawingJSON::getShared in here, which is fine because that instantiation has its own lock;
    // a make asking for its own T would spin forever.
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
    // The memory stream reads copy in place, so copy has to outlive the decompressor.
    juce::GZIPDecompressorInputStream stream(new juce::MemoryInputStream(copy, false), true,
                                             juce::GZIPDecompressorInputStream::gzipFormat);
    if (stream.isExhausted())
        return nullptr;
    // Unpacked in pieces, so that a small file that unpacks to gigabytes stops at the limit.
    juce::MemoryOutputStream unpacked;
    char piece[16384];
    for (;;)
    {
        const int got = stream.read(piece, sizeof(piece));
        if (got <= 0)
            break;
        // Checked before writing, so the buffer never grows past the limit; exactly the limit is
        // still accepted.
        if (unpacked.getDataSize() + static_cast<size_t>(got) > maximumDrawingJsonBytes)
            return nullptr;
        unpacked.write(piece, static_cast<size_t>(got));
    }
    const std::string utf8 = unpacked.toString().toStdString();
    auto parsed = parseNestingLimitedJson(utf8.c_str());
    return parsed ? std::move(*parsed) : nlohmann::json();
}

void mergeTranslationItems(nlohmann::json& drawing, const nlohmann::json& translations)
{
    if (!drawing.is_object() || !translations.is_object())
        return;
    for (auto item = translations.begin(); item != translations.end(); ++item)
    {
        // nlohmann types 1 and 1.5 differently, hence the extra test below that lets any number
        // replace any other number.
        const auto found = drawing.find(item.key());
        if (found == drawing.end())
            drawing[item.key()] = item.value();
        else if (found->is_object() && item->is_object())
            mergeTranslationItems(*found, *item);
        else if (found->type() == item->type() || (found->is_number() && item->is_number()))
            *found = item.value();
    }
}

void mergeTranslations(TKDrawingJSON& drawing)
{
    mergeTranslations(drawing, TKQAssetPaths::loadedBinaryBundleFolder());
}

void mergeTranslations(TKDrawingJSON& drawing, const std::filesystem::path& bundleFolder)
{
    for (const auto& candidate : TKQAssetPaths::platformAssetCandidates(translationsPath, bundleFolder))
    {
        const FileContents file = readPlainFile(candidate, maximumDrawingJsonBytes);
        if (file.status != FileContents::Status::read)
            continue;
        const nlohmann::json translations = decompressJSON(file.bytes.data(), file.bytes.size());
        if (!translations.is_object())
            continue;
        nlohmann::json merged = *drawing.document();
        // The document is null when the embedded drawing was damaged; the translations then go
        // into an empty object.
        if (!merged.is_object())
            merged = nlohmann::json::object();
        mergeTranslationItems(merged, translations);
        std::atomic_store(&drawing.json, std::shared_ptr<const nlohmann::json>(
                                             std::make_shared<const nlohmann::json>(std::move(merged))));
        return;
    }
}

const nlohmann::json* itemsInLanguage(const nlohmann::json& byLanguage, const std::string& code)
{
    if (!byLanguage.is_object())
        return nullptr;
    if (const auto found = byLanguage.find(code); found != byLanguage.end())
        return &*found;
    // Tested after the lookup, so an entry really stored under one of these codes is still
    // returned. The result points into byLanguage, whose document the caller must keep alive.
    if (code.empty() || code == TKQLanguage::code(TKQLanguage::None))
        return nullptr;
    const auto english = byLanguage.find(TKQLanguage::code(TKQLanguage::English));
    return english != byLanguage.end() ? &*english : nullptr;
}
