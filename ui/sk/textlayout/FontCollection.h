#pragma once

#include "ui/sk/SkFontMgr.h"
#include "ui/sk/SkRefCnt.h"
#include "ui/sk/SkString.h"

#include <vector>

namespace skia::textlayout
{
// Where paragraphs find their typefaces: the asset manager first, then the default manager, then
// the default face. The default manager also supplies fallback faces per character.
class FontCollection : public SkRefCnt
{
public:
    void setAssetFontManager(sk_sp<SkFontMgr> manager) { assetManager = std::move(manager); }
    void setDefaultFontManager(sk_sp<SkFontMgr> manager) { defaultManager = std::move(manager); }
    sk_sp<SkFontMgr> getFallbackManager() const { return defaultManager; }

    // The first family that one of the managers knows; never null while the default face exists.
    sk_sp<SkTypeface> findTypeface(const std::vector<SkString>& families, SkFontStyle style) const;

private:
    sk_sp<SkFontMgr> assetManager;
    sk_sp<SkFontMgr> defaultManager;
};
} // namespace skia::textlayout
