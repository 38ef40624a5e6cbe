/*
 * Walks the runs once, comparing each alignment with the next run's to find where a stretch ends
 * and with that of the text last added to decide whether to append a paragraph, while an empty
 * last paragraph in the vector is filled first.
 */
#include "ui/text/TKQParagraphRuns.h"

#include "vector/QVNChecked.h"

void buildParagraphsFromRuns(const std::vector<TKQStyledRun>& runs, std::vector<TKQParagraph>& paragraphs,
                             uint32_t colour)
{
    QVNChecked<TKQTextAlign> currentAlignment;
    for (size_t i = 0; i < runs.size(); ++i)
    {
        const TKQStyledRun& run = runs[i];
        const bool endsStretch = i + 1 == runs.size() || run.style.alignment != runs[i + 1].style.alignment;
        juce::String toAdd = run.text;
        if (endsStretch)
        {
            const int lastNewline = run.text.lastIndexOfChar('\n');
            if (lastNewline >= 0)
                toAdd = run.text.substring(0, lastNewline);
        }
        if (!currentAlignment.isValid() || currentAlignment.value() != run.style.alignment)
        {
            if (paragraphs.empty() || !paragraphs.back().isEmpty())
            {
                paragraphs.emplace_back();
                paragraphs.back().reset(false);
            }
        }
        // A run with nothing left, such as a lone "\n" ending a stretch, leaves currentAlignment
        // alone; a paragraph just opened for it stays empty and the next stretch fills it.
        if (toAdd.isEmpty())
            continue;
        TKQTextStyle style = run.style;
        style.colour = colour;
        paragraphs.back().addText(toAdd.toStdString(), style);
        currentAlignment = run.style.alignment;
    }
}
