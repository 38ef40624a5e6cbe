#pragma once

#include "ui/sk/SkString.h"
#include "ui/sk/SkTypeface.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The editor's fourteen font kinds: the typeface behind each and the family name under which
// paragraphs know it. Kinds 14 and above are kind 0.
//   0 text regular, 1 text italic, 2 text bold, 3 symbols, 4 numbers, 5 narrow numbers (ss01),
//   6 plug-in symbols, 7 text bold narrow, 8 text bold numbers, 9 text narrowest,
//   10 text table numbers, 11 Swiss numbers, 12 custom embedded (variable), 13 second text font.
// Text kinds are instances of the installed text font; without it they draw with the default face, the
// slanted kinds (1 and 9) with its oblique face.
inline constexpr uint32_t fontKindCount = 14;

// Filled at load, before any editor exists.
extern const std::array<SkString, fontKindCount> fontFamilyNames;

// The family name of a kind (kind 0's for kinds 14 and above).
const SkString& fontFamilyName(uint32_t kind);

// The cached typeface of a kind: each file or embedded font is opened once per process, a missing
// file is not retried. Null when its source cannot be loaded. Any thread.
sk_sp<SkTypeface> typefaceForKind(uint32_t kind);

// An instance of the installed text font at (wght, wdth, slnt); null when the font is missing.
sk_sp<SkTypeface> makeTextInstance(float wght, float wdth, float slnt);

// The oblique face of the default family (DejaVu Sans Oblique): what the slanted kinds draw with when
// the text font is missing, so that slanted text still looks slanted. Null when it is not installed.
sk_sp<SkTypeface> defaultObliqueFace();

// A typeface over a copy of the bytes, so it does not depend on the embedded array.
sk_sp<SkTypeface> typefaceFromData(const void* bytes, size_t size);

// Whether variation instances are unavailable (macOS 10.7 to 10.14 uses the font's default instance).
bool usesDefaultFontInstances();
