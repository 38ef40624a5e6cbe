#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

// The editor's artwork: the embedded drawing, parsed once and shared by the whole process while
// anyone holds it. The translations file is merged into it at most once per parsed drawing.
// Readers take the document with std::atomic_load and keep it even after a merge replaces it.
class TKDrawingJSON
{
public:
    // The living shared drawing, or a newly parsed one. Message and render threads.
    static std::shared_ptr<TKDrawingJSON> getShared();

    // Parses the embedded drawing; a damaged resource gives a null document.
    TKDrawingJSON();

    std::shared_ptr<const nlohmann::json> document() const { return std::atomic_load(&json); }

    std::once_flag translationsOnce;
    std::shared_ptr<const nlohmann::json> json;
};

// Far more than the drawing (95 kB) or its translations (0.5 MB) unpack to.
inline constexpr size_t maximumDrawingJsonBytes = 16 * 1024 * 1024;

// gzip bytes -> JSON (text up to the first NUL byte); null on any failure, and for a stream that
// unpacks to more than maximumDrawingJsonBytes.
nlohmann::json decompressJSON(const void* bytes, size_t size);

// Deep-merges the first usable translations file into the drawing's document and publishes the
// result: the data folders come first, then the copy in the bundle (of the loaded binary, or the
// one given). A file that is missing, unreadable, damaged or no object is passed over; with none
// usable the drawing keeps only English. Callers wrap it in std::call_once on translationsOnce.
void mergeTranslations(TKDrawingJSON& drawing);
void mergeTranslations(TKDrawingJSON& drawing, const std::filesystem::path& bundleFolder);

// The deep merge of two objects: objects merge key by key; any other value replaces one of its own kind or adds a
// key. A value of another kind than the one it would replace (an object for an item list, say)
// is passed over, so a damaged file cannot change the drawing's shape.
void mergeTranslationItems(nlohmann::json& drawing, const nlohmann::json& translations);

// The item list of a language in a member keyed by language code, or English's where a language
// has none; null when neither is there. "none" (no language) and "" fall back to nothing.
const nlohmann::json* itemsInLanguage(const nlohmann::json& byLanguage, const std::string& code);

// Merges the translations once per parsed drawing, as the painters of non-English text do.
inline void mergeTranslationsOnce(TKDrawingJSON& drawing)
{
    std::call_once(drawing.translationsOnce, [&drawing] { mergeTranslations(drawing); });
}

// A holder of the shared drawing, itself shared by every layout component of the process.
struct TKDrawingData
{
    // The living holder, or a new one over TKDrawingJSON::getShared().
    static std::shared_ptr<TKDrawingData> getShared();

    std::shared_ptr<TKDrawingJSON> drawing;
};
