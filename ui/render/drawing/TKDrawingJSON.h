#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <mutex>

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

// gzip bytes -> JSON (text up to the first NUL byte); null on any failure.
nlohmann::json decompressJSON(const void* bytes, size_t size);

// Deep-merges the installed translations file into the drawing's document and publishes the
// result. A missing, unreadable or non-object file leaves the drawing as it is. Callers wrap it
// in std::call_once on translationsOnce.
void mergeTranslations(TKDrawingJSON& drawing);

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
