#pragma once

#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQTextStyle.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

struct TKQStyledRun
{
    juce::String text;
    TKQTextStyle style;
};

// Turns styled runs into paragraphs, one per stretch of runs with the same alignment, all in
// colour. The last run of a stretch loses everything from its last "\n" on.
void buildParagraphsFromRuns(const std::vector<TKQStyledRun>& runs, std::vector<TKQParagraph>& paragraphs,
                             uint32_t colour);
