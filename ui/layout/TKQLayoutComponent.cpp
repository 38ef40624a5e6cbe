/*
 * Draws two cached layers, background artwork below and labels above it, from shared drawing data.
 * The constructor and setVisibleParameters fill the data mover and publish it; paintSkia acquires
 * one snapshot, rebuilds what no longer matches lastDrawn, draws, and then remembers that snapshot
 * for the next comparison.
 */
#include "ui/layout/TKQLayoutComponent.h"

#include "product/TKQLanguage.h"
#include "product/TKThemeColours.h"

namespace juce
{
TKQLayoutComponent::TKQLayoutComponent(int language, int theme, bool isAdvanced)
    : advanced(isAdvanced), lastDrawn { language, theme, {} }, drawingData(TKDrawingData::getShared())
{
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    dataMover.data = { language, theme, {} };
    dataMover.publish();
}

void TKQLayoutComponent::setVisibleParameters(std::set<int> parameters)
{
    dataMover.data.parameters = std::move(parameters);
    dataMover.publish();
    repaint();
}

void TKQLayoutComponent::paintSkia(SkCanvas* canvas)
{
    const Data* published = dataMover.acquire();
    if (published == nullptr || !drawingData || !drawingData->drawing)
        return;
    const Data& d = *published;
    TKDrawingJSON& drawing = *drawingData->drawing;
    const std::string themeKey = TKTheme::drawingKey(d.theme);
    const bool sameTheme = d.theme == lastDrawn.theme;
    const bool sameParameters = d.parameters == lastDrawn.parameters;

    // The constructor seeds lastDrawn with the very values it publishes, so only the test for an
    // empty layer makes the first paint build anything. A list that yields no elements is
    // therefore looked up again at each paint.
    if (!(sameTheme && sameParameters && d.language == lastDrawn.language && !labelLayer.elements.empty()))
    {
        if (d.language != 0)
            mergeTranslationsOnce(drawing);
        const auto document = drawing.document();
        const char* labelsKey = advanced ? "clump-labels-adv" : "clump-labels";
        const char* code = TKQLanguage::code(d.language);
        const nlohmann::json* labels = nullptr;
        if (document && document->is_object() && document->contains(labelsKey))
            labels = itemsInLanguage(document->at(labelsKey), code);
        labelLayer = labels ? TKDrawingLayer(*labels, themeKey, d.parameters) : TKDrawingLayer();
    }

    // Language is left out of this test: a language change rebuilds the labels and leaves the
    // background as it is.
    if (!(sameTheme && sameParameters && !backgroundLayer.elements.empty()))
    {
        const auto document = drawing.document();
        const char* backgroundKey = advanced ? "bg-adv" : "bg";
        backgroundLayer = document && document->is_object() && document->contains(backgroundKey)
                              ? TKDrawingLayer(document->at(backgroundKey), themeKey, d.parameters)
                              : TKDrawingLayer();
    }

    backgroundLayer.draw(canvas);
    labelLayer.draw(canvas);
    // Stored last, because both layer tests compare against the previous paint.
    lastDrawn = d;
}
} // namespace juce
