/*
 * Covers the small widgets that forms are built from: text blocks, labelled rows, links, and the
 * launcher that opens a link in the browser. The widgets prepare content and their painters draw
 * it, so the tests either paint onto a raster or read back what reached the painter. Tests that
 * open a URL create a FakeBrowserLauncher first and then wait for the run it records.
 */
#include "ui/controls/widgets/TKQClickableLink.h"
#include "ui/controls/widgets/TKQComponentWithLabel.h"
#include "ui/controls/widgets/TKQOpenInBrowser.h"
#include "ui/controls/widgets/TKQTextBlock.h"

#include "ui/controls/FakeBrowserLauncher.h"
#include "ui/controls/PointerEvents.h"
#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
class FormWidgets : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread;
};

// No parent lays the component out here, so its own size and its scaffold's bounds are both filled
// in by hand and must agree.
void placeAt(juce::TKQSkiaComponent& c, int w, int h)
{
    c.setSize(w, h);
    c.scaffold->bounds = { 0, 0, w, h };
}
} // namespace

TEST_F(FormWidgets, TextAddedAfterHandOverGoesIntoANewParagraph)
{
    TKQTextBlock block;
    block.textStyle = TKQTextStyle(TKQFontKind::textRegular, 0xff000000, TKQTextAlign::left, 0, 0, 12);
    // setText() adds to the text the block already holds; it does not replace it.
    TKQTextBlock::setText(block, "First");
    // This second reference plays the painter's part. What it shares must not change, so the next
    // setText() has to put the joined text into another paragraph.
    const std::shared_ptr<TKQParagraph> handedOver = block.paragraph;
    handedOver->layout(300);
    const auto* drawn = handedOver->laidOut();

    TKQTextBlock::setText(block, " second");
    EXPECT_NE(block.paragraph, handedOver);
    EXPECT_EQ(handedOver->text(), "First"); // what the painter holds is untouched
    // The same pointer as before: the layout in use was neither dropped nor rebuilt.
    EXPECT_EQ(handedOver->laidOut(), drawn);
    EXPECT_EQ(block.paragraph->text(), "First second");
    block.paragraph->layout(300);
    EXPECT_EQ(block.paragraph->laidOut()->lineText(0), "First second");

    // An emptied paragraph is reset and reused.
    block.paragraph->reset(false);
    // Taken as a raw pointer so that it adds no second owner, unlike handedOver above.
    const auto* kept = block.paragraph.get();
    TKQTextBlock::setText(block, "Again");
    EXPECT_EQ(block.paragraph.get(), kept);
}

// Nothing is drawn before a laid-out paragraph is handed over; the hand-over releases the caller's reference.
TEST_F(FormWidgets, TextBlockDrawsOnlyAHandedOverLaidOutParagraph)
{
    TKQTextBlock block;
    TKQTextBlock::setText(block, "Title");
    TestRaster raster(100, 30);
    // True once any word of the raster is non-zero. Nothing clears the raster between paints, so
    // it must stay blank through the first two for the last check to mean anything.
    const auto inked = [&raster] {
        for (uint32_t p : raster.words())
            if (p != 0)
                return true;
        return false;
    };
    block.getPainter()->paint(raster.canvas());
    EXPECT_FALSE(inked());

    // A copy is moved from, so the hand-over empties only this local and block.paragraph can still
    // be laid out below.
    std::shared_ptr<TKQParagraph> unlaid = block.paragraph;
    block.getPainter()->setParagraph(std::move(unlaid));
    EXPECT_EQ(unlaid, nullptr);
    block.getPainter()->paint(raster.canvas());
    EXPECT_FALSE(inked());

    block.paragraph->layout(280);
    std::shared_ptr<TKQParagraph> laid = block.paragraph;
    block.getPainter()->setParagraph(std::move(laid));
    block.getPainter()->paint(raster.canvas());
    EXPECT_TRUE(inked());
}

TEST_F(FormWidgets, LabelledRowsPlaceTheirChildAndForwardTheTick)
{
    TKQTextEditorWithLabel field("Name", true);
    // Across, the label takes 96, the gap 8 and the editor 192, which makes 296. Down, the
    // editor's 26 has 4 above and 4 below, which makes 34.
    EXPECT_EQ(field.getBounds(), juce::Rectangle<int>(0, 0, 296, 34));
    EXPECT_EQ(field.editor->getBounds(), juce::Rectangle<int>(104, 4, 192, 26));
    EXPECT_EQ(field.editor, field.component);
    EXPECT_TRUE(field.editor->isVisible());
    EXPECT_EQ(field.editor->getParentComponent(), &field);
    EXPECT_EQ(field.painter->labelArea, juce::Rectangle<int>(0, 4, 96, 26));
    EXPECT_TRUE(field.painter->showOptional);

    // The editor asks for one repaint after construction; the row answers for it.
    EXPECT_TRUE(field.updateAnimations(false));
    // The first call used up the pending repaint, so the second has nothing to report; passing
    // true gives true even then.
    EXPECT_FALSE(field.updateAnimations(false));
    EXPECT_TRUE(field.updateAnimations(true));

    TKQComponentWithLabel<TKQTextButton> box("Make Default", std::make_shared<TKQTextButton>(0, 2), false);
    // The gap is 12 here instead of 8, so the child starts at 108 and the row is 300 wide. The
    // label area is the same as in the editor row, which keeps the labels of mixed rows in line.
    EXPECT_EQ(box.getBounds(), juce::Rectangle<int>(0, 0, 300, 34));
    EXPECT_EQ(box.component->getBounds(), juce::Rectangle<int>(108, 4, 192, 26));
    EXPECT_EQ(box.painter->labelArea, juce::Rectangle<int>(0, 4, 96, 26));
    EXPECT_FALSE(box.painter->showOptional);
}

// A labelled editor with the "Optional" tag, one without, a labelled check box and a "?" link,
// on a form's colour.
TEST_F(FormWidgets, LabelsOptionalTagAndLink)
{
    // Four rows of 34 with a margin of 4 above and below: 144 high.
    TestRaster raster(310, 4 * 34 + 8);
    SkCanvas* canvas = raster.canvas();
    canvas->clear(0xff2b3036);

    TKQTextEditorWithLabel note("Note", true);
    TKQTextEditorWithLabel name("Name", false);
    TKQComponentWithLabel<TKQTextButton> box("Make Default", std::make_shared<TKQTextButton>(0, 2), false);
    TKQClickableLink link;
    placeAt(link, 30, 24);
    link.setLink("?", "https://example.com/faq#copypaste");

    float y = 4.0f;
    // The casts give the four different widgets one element type, which the braced list of the
    // loop requires.
    for (juce::TKQSkiaComponent* row : { (juce::TKQSkiaComponent*)&note, (juce::TKQSkiaComponent*)&name,
                                         (juce::TKQSkiaComponent*)&box, (juce::TKQSkiaComponent*)&link })
    {
        canvas->save();
        canvas->translate(4.0f, y);
        // Goes through the scaffold, which the base type offers, so the loop needs to know nothing
        // about the single widgets.
        row->scaffold->loadPainter()->paint(canvas);
        canvas->restore();
        y += 34.0f;
    }
    EXPECT_GOLDEN(raster, "labelled_fields");
}

// Only the last text set before a frame is shaped.
TEST_F(FormWidgets, LinkShapesTheLastTextOnce)
{
    TKQClickableLink link;
    placeAt(link, 30, 24);
    link.setLink("first", "https://example.com/a");
    // Both texts are set before the first paint. Shaping waits for that paint, which finds only
    // the second text and then clears textDirty.
    link.setLink("?", "https://example.com/b");
    TestRaster raster(30, 24);
    link.getPainter()->paint(raster.canvas());
    EXPECT_EQ(link.getPainter()->shapedText.text, "?");
    EXPECT_FALSE(link.getPainter()->textDirty);
    EXPECT_EQ(link.getUrl().toString(true), "https://example.com/b");
}

TEST_F(FormWidgets, LinkOpensItsUrlWithAnyButtonAndIgnoresAnEmptyOne)
{
    FakeBrowserLauncher launcher;
    TKQClickableLink link;
    placeAt(link, 30, 24);
    PointerEvents pointer(link);
    // The check at the end expects just the URL set below, so this click must not launch anything.
    link.mouseDown(pointer.down(10, 10)); // no URL yet: nothing runs
    link.setLink("?", "https://example.com/faq#copypaste");
    link.mouseDown(pointer.down(10, 10, 0, 1, true)); // right button
    EXPECT_EQ(launcher.waitForRun(), juce::StringArray("https://example.com/faq#copypaste"));
}

// Only plain http(s) URLs go to the launcher; anything a shell could act on is refused before
// anything runs.
TEST_F(FormWidgets, BrowserLauncherRefusesUnsafeUrls)
{
    // The entries cover an empty URL and one with no host, schemes other than http and https,
    // quotes, backslash, backtick and dollar sign, a space and a line break, and a percent sign
    // without two hex digits after it.
    const char* refused[] = {
        "",
        "https://",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "ftp://example.com/",
        "https://example.com/$(touch x)",
        "https://example.com/`id`",
        "https://example.com/a\"b",
        "https://example.com/a'b",
        "https://example.com/a b",
        "https://example.com/a\\b",
        "https://example.com/a\nb",
        "https://example.com/%zz",
        "https://example.com/%4",
    };
    for (const char* url : refused)
        EXPECT_FALSE(isSafeBrowserUrl(url)) << url;
    // Legal URL characters such as &, ;, * and brackets have to pass although a shell gives them a
    // meaning too, so the check cannot simply ban everything special.
    const char* accepted[] = {
        "https://example.com/faq#copypaste",
        "http://example.com/tessaline/3.15.0?bd=3&da=1",
        "https://example.com/a%20b;c=(1)*,+@!~",
    };
    for (const char* url : accepted)
        EXPECT_TRUE(isSafeBrowserUrl(url)) << url;

    FakeBrowserLauncher launcher;
    // A refused URL is reported through the return value, and the run awaited below must be that
    // of the second call.
    EXPECT_FALSE(openInBrowser(juce::URL("https://example.com/$(touch x)")));
    EXPECT_TRUE(openInBrowser(juce::URL("https://example.com/?q=1")));
    EXPECT_EQ(launcher.waitForRun(), juce::StringArray("https://example.com/?q=1"));
}
