#pragma once

#include "ui/sk/SkString.h"
#include "ui/sk/SkTypeface.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The editor's fourteen font kinds: the typeface behind each and the family name under which
// paragraphs know it. A kind outside them (a record's number, say) is textRegular.
// Text kinds are instances of the installed text font; without it they draw with the default face, the
// slanted kinds (textItalic and textNarrowest) with its oblique face.
enum class TKQFontKind : uint32_t
{
    textRegular = 0,
    textItalic = 1,
    textBold = 2,
    symbols = 3,
    numbers = 4,
    narrowNumbers = 5, // the numbers font's narrow digits (ss01)
    pluginSymbols = 6,
    textBoldNarrow = 7,
    textBoldNumbers = 8,
    textNarrowest = 9,
    tableNumbers = 10,
    swissNumbers = 11,
    customEmbedded = 12, // a variable font
    variableText = 13,   // the second text font
};
inline constexpr uint32_t fontKindCount = 14;

// Filled at load, before any editor exists; indexed by the kind's number.
extern const std::array<SkString, fontKindCount> fontFamilyNames;

const SkString& fontFamilyName(TKQFontKind kind);

// The cached typeface of a kind: each file or embedded font is opened once per process, a missing
// file is not retried. Null when its source cannot be loaded. Any thread.
sk_sp<SkTypeface> typefaceForKind(TKQFontKind kind);

// An instance of the installed text font at (wght, wdth, slnt); null when the font is missing.
sk_sp<SkTypeface> makeTextInstance(float wght, float wdth, float slnt);

// The oblique face of the default family (DejaVu Sans Oblique): what the slanted kinds draw with when
// the text font is missing, so that slanted text still looks slanted. Null when it is not installed.
sk_sp<SkTypeface> defaultObliqueFace();

// A typeface over a copy of the bytes, so it does not depend on the embedded array.
sk_sp<SkTypeface> typefaceFromData(const void* bytes, size_t size);

// Whether variation instances are unavailable (macOS 10.7 to 10.14 uses the font's default instance).
bool usesDefaultFontInstances();
