/*
 * Checks that the shared drawing data yields artwork for known pairs of parameter and choice, and
 * an empty element list for a parameter or choice it does not have. One table drives a single
 * lookup per row, and only emptiness is compared, so the shapes themselves are not checked.
 */
#include "ui/controls/parameter/TKQChoiceDrawing.h"

#include <gtest/gtest.h>

TEST(ChoiceDrawing, ChoicesHaveArtworkInEnglishAndUnknownLanguagesFallBackToIt)
{
    const std::shared_ptr<TKDrawingJSON> drawing = TKDrawingJSON::getShared();
    struct Case
    {
        uint32_t parameter;
        int32_t value, language, theme;
        bool drawn;
    };
    const Case cases[] = {
        { 2, 0, 0, 0, true }, { 2, 3, 0, 1, true }, { 1, 6, 0, 0, true }, { 0, 1, 0, 0, true }, { 2, 2, 13, 0, true }, // no code: English
        { 2, 4, 0, 0, false },                                                                                         // no such choice
        { 9, 0, 0, 0, false },                                                                                         // no such parameter
    };
    for (const Case& c : cases)
        EXPECT_EQ(!choiceDrawing(*drawing, c.parameter, c.value, c.language, c.theme).elements.empty(), c.drawn)
            << c.parameter << "/" << c.value << " language " << c.language;
}
