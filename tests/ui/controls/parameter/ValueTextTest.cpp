/*
 * Follows a control's value text from the value to the pixels. rebuildValueText() shapes runs into
 * the text held by the painter's pending data, where the tests read string, font and colour. The
 * later tests work one level lower, on run lists built with appendTextRun(), and check their
 * measured bounds and drawn pixels. A list draws only once its ready flag is set.
 */
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/parameter/TKQControlPainter.h"
#include "ui/controls/parameter/TKQTextRuns.h"

#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

using juce::TKQAudioParameter;

namespace
{
uint32_t colourOf(const TKQShapedText& run) { return run.style.colour; }

class ValueTextTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQAudioParameter bitDepth { 1, 3.0f };
};
} // namespace

TEST_F(ValueTextTest, TheValueIsShownInWhiteAndHalfTransparentWhenRejected)
{
    TKQBlankControl control(&bitDepth, 1, {});
    control.getPainter()->pending().language = 0;
    const juce::Rectangle<float> bounds = control.rebuildValueText();
    const auto text = control.getPainter()->pending().text;
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->first.ready.load());
    ASSERT_EQ(text->first.runs.size(), 1u) << "a choice has no unit";
    EXPECT_EQ(text->first.runs[0].text, "20 Bit");
    EXPECT_EQ(colourOf(text->first.runs[0]), 0xffffffffu);
    EXPECT_EQ(text->first.runs[0].style.fontKind, TKQFontKind::numbers);
    EXPECT_GT(bounds.getWidth(), 10.0f);
    EXPECT_TRUE(text->second.runs.empty());

    bitDepth.disabledValues = { 3.0f };
    control.rebuildValueText();
    // Half of 0xff is 127.5, cut to 0x7f; the white itself stays.
    EXPECT_EQ(colourOf(control.getPainter()->pending().text->first.runs[0]), 0x7fffffffu);

    control.setObscured(true);
    control.rebuildValueText();
    // The run is kept and only made fully transparent, so there is still a runs[0] to read. Being
    // obscured wins over the half opacity of a rejected value.
    EXPECT_EQ(colourOf(control.getPainter()->pending().text->first.runs[0]) >> 24, 0u);

    // A default-made request must be refused with an exception, not laid out as empty text.
    TKQControl::ValueTextRequest missing;
    TKQTextRunList list;
    EXPECT_THROW(control.layoutValueText(list, missing), std::runtime_error);
}

TEST_F(ValueTextTest, TypedTextShowsInCapitalsWithABlinkingCaret)
{
    TKQControl::ControlOptions options;
    options.entryMode = TKQEntryMode::numbersOrNotes;
    TKQBlankControl control(&bitDepth, 1, options);
    control.typeCharacter('c');
    control.typeCharacter('#');
    control.typeCharacter('4');
    control.rebuildValueText();
    const auto& runs = control.getPainter()->pending().text->first.runs;
    ASSERT_EQ(runs.size(), 2u);
    // The literal is split before the 4 because a hex escape takes in every hex digit after it:
    // af4 would be read as one value, too large for a char.
    EXPECT_EQ(juce::String(juce::CharPointer_UTF8(runs[0].text.c_str())),
              juce::String(juce::CharPointer_UTF8("C\xe2\x99\xaf"
                                                  "4")));
    // The caret is a run of its own, so it can be hidden through its alpha while the typed text
    // stays as it is.
    EXPECT_EQ(runs[1].text, "|");
    EXPECT_EQ(colourOf(runs[1]) >> 24, 0xffu) << "shown right after a keystroke";

    // The blink advances with rebuilds, not with the clock: 40 of them without a keystroke must
    // end in the hidden phase. A different blink period can move that point.
    for (int i = 0; i < 40; ++i)
        control.rebuildValueText();
    EXPECT_EQ(colourOf(control.getPainter()->pending().text->first.runs[1]) >> 24, 0u) << "hidden half the time";
}

TEST(TextRuns, ALineIsCompositedOnceAtItsOpacity)
{
    // Two overlapping runs at half opacity: the overlap is no darker than one run alone.
    const TKQTextStyle style(TKQFontKind::textRegular, 0xff000000, TKQTextAlign::centre, 0xff111111, 0, 40.0f);
    TKQTextRunList overlapping;
    appendTextRun(overlapping, "I", style);
    overlapping.runs.push_back(overlapping.runs.front());
    // Blending each run at 0.5 would leave a quarter of the white background where they overlap;
    // applying the opacity once to the finished line leaves half, as for a single run.
    overlapping.opacity = 0.5f;
    overlapping.ready = true;
    TKQTextRunList single;
    appendTextRun(single, "I", style);
    single.opacity = 0.5f;
    single.ready = true;

    const SkRect box = SkRect::MakeXYWH(0, 0, 60, 60);
    TestRaster a(60, 60), b(60, 60);
    a.canvas()->clear(0xffffffff);
    b.canvas()->clear(0xffffffff);
    drawTextRuns(overlapping, a.canvas(), box, 1.0f);
    drawTextRuns(single, b.canvas(), box, 1.0f);
    const uint32_t centre = b.at(30, 30);
    // Guards the comparison below, since two blank pixels would be equal as well.
    EXPECT_NE(centre, 0xffffffffu) << "the glyph covers the centre";
    EXPECT_EQ(a.at(30, 30), centre);

    TKQTextRunList notReady;
    appendTextRun(notReady, "I", style);
    TestRaster c(60, 60);
    c.canvas()->clear(0xffffffff);
    drawTextRuns(notReady, c.canvas(), box, 1.0f);
    EXPECT_EQ(c.at(30, 30), 0xffffffffu) << "nothing before the list is ready";
}

TEST(TextRuns, RunsFollowEachOtherAndAreBoundedTogether)
{
    const TKQTextStyle style(TKQFontKind::numbers, 0xffffffff, TKQTextAlign::centre, 0xff111111, 0, 18.0f);
    TKQTextRunList list;
    const float first = appendTextRun(list, "12", style);
    // appendTextRun() returns the width of the whole list so far, not of the new run, so the
    // second run starts where the first result ended.
    const float total = appendTextRun(list, "34", style);
    EXPECT_NEAR(total, 2.0f * first, 1e-3f) << "tabular digits";
    EXPECT_EQ(list.runs[1].bounds[0], first);
    // Centred both ways in the 100 x 30 box, hence the middle at 50 and 15.
    const SkRect bounds = textRunsBounds(list, SkRect::MakeXYWH(0, 0, 100, 30));
    EXPECT_NEAR(bounds.centerX(), 50.0f, 1e-3f);
    EXPECT_NEAR(bounds.centerY(), 15.0f, 1e-3f);
    EXPECT_NEAR(bounds.width(), total, 1e-3f);
}
