#include "ui/text/TKQFontCollection.h"
#include "ui/text/TKQFontKinds.h"

#include "ui/sk/textlayout/TypefaceFontProvider.h"

sk_sp<skia::textlayout::FontCollection> sharedFontCollection()
{
    static const sk_sp<skia::textlayout::FontCollection> collection = [] {
        auto provider = sk_make_sp<skia::textlayout::TypefaceFontProvider>();
        for (uint32_t kind : { 0u, 2u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 13u, 11u })
            provider->registerTypeface(typefaceForKind(kind), fontFamilyName(kind));
        auto made = sk_make_sp<skia::textlayout::FontCollection>();
        made->setDefaultFontManager(SkFontMgr::RefDefault());
        made->setAssetFontManager(std::move(provider));
        return made;
    }();
    return collection;
}
