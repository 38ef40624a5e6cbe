/*
 * Builds a single paragraph font collection on the first call and hands the same pointer to later
 * callers. The listed kinds' typefaces go into an asset provider, and the system's font manager is
 * set as the default one.
 */
#include "ui/text/TKQFontCollection.h"
#include "ui/text/TKQFontKinds.h"

#include "ui/sk/textlayout/TypefaceFontProvider.h"

sk_sp<skia::textlayout::FontCollection> sharedFontCollection()
{
    static const sk_sp<skia::textlayout::FontCollection> collection = [] {
        auto provider = sk_make_sp<skia::textlayout::TypefaceFontProvider>();
        using Kind = TKQFontKind;
        // A paragraph's text style carries only fontFamilyName's string, so a face must be
        // registered under that same name to be found.
        for (Kind kind : { Kind::textRegular, Kind::textBold, Kind::textItalic, Kind::symbols, Kind::numbers,
                           Kind::narrowNumbers, Kind::pluginSymbols, Kind::textBoldNarrow, Kind::textBoldNumbers,
                           Kind::textNarrowest, Kind::variableText, Kind::swissNumbers })
            provider->registerTypeface(typefaceForKind(kind), fontFamilyName(kind));
        auto made = sk_make_sp<skia::textlayout::FontCollection>();
        made->setDefaultFontManager(SkFontMgr::RefDefault());
        made->setAssetFontManager(std::move(provider));
        return made;
    }();
    return collection;
}
