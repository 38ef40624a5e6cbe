/*
 * Finds a choice's artwork by descending nested JSON objects, then picks a language entry and
 * wraps it in a layer for the theme; a failed lookup gives an empty layer.
 */
#include "ui/controls/parameter/TKQChoiceDrawing.h"

#include "product/TKQLanguage.h"
#include "product/TKThemeColours.h"

#include <set>
#include <string>

TKDrawingLayer choiceDrawing(TKDrawingJSON& drawing, uint32_t parameterIndex, int32_t value, int32_t language,
                             int32_t theme)
{
    if (language != 0)
        mergeTranslationsOnce(drawing);
    const std::string themeKey = TKTheme::drawingKey(theme);
    // Holding the shared pointer keeps the document alive while node points into it.
    const std::shared_ptr<const nlohmann::json> document = drawing.document();
    if (!document || !document->is_object())
        return {};

    const nlohmann::json* node = document.get();
    // Object keys are strings, so parameter 2 with value 5 descends through
    // "param-string-translations", "2" and "5".
    for (const std::string& key : { std::string("param-string-translations"), std::to_string(parameterIndex),
                                    std::to_string(value) })
    {
        if (!node->is_object())
            return {};
        const auto found = node->find(key);
        if (found == node->end())
            return {};
        node = &*found;
    }
    if (!node->is_object())
        return {};
    std::string code = TKQLanguage::code(language);
    if (!node->contains(code))
        code = "en";
    const auto items = node->find(code);
    if (items == node->end())
        return {};
    return TKDrawingLayer(*items, themeKey, std::set<int> {});
}
